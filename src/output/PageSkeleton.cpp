// The styles are inline: a page that fetched a stylesheet would not read the
// same offline.
#include "PageSkeleton.h"

namespace {

// The class names are a contract with the code that writes the page: MotifSection uses "forms",
// "facts" and "significance", RegionTables uses "scroll", "number", "mono" and "name". Renaming
// one here silently drops its style. Order counts where selectors weigh the same: ".tick.start"
// must follow ".map .tick" to win, and the print block must come last to override the screen
// rules. ".logo .glyph.unpaired" keeps its stroke despite the later ".logo .glyph" because it is
// more specific. The text must not contain a closing parenthesis followed by a double quote, which
// would end the raw string.
const char kStyle[] = R"(
body { font-family: sans-serif; margin: 1.5em auto; max-width: 1100px; padding: 0 1em; color: #111; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.25em; border-top: 2px solid #999; padding-top: 0.6em; margin-top: 1.6em; }
h3 { font-size: 1.05em; margin: 1em 0 0.3em; }
.run, .facts, .significance, .note { margin: 0.3em 0; }
.significance { font-weight: bold; }
svg { max-width: 100%; height: auto; display: block; }
figure { margin: 0.5em 0 1em; break-inside: avoid; page-break-inside: avoid; }
figcaption { font-size: 0.85em; color: #333; margin-top: 0.2em; overflow-wrap: anywhere; }
.forms { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start; }
.forms > figure { flex: 1 1 300px; min-width: 0; }
pre.alignment { font-family: monospace; font-size: 12px; line-height: 1.25; background: #f6f6f6;
  padding: 0.6em; overflow-x: auto; break-inside: avoid; }
pre .consensus { color: #0b3d91; font-weight: bold; }
pre .covary { color: #1a7f37; font-weight: bold; }
pre .own-structure { color: #555; }
table { border-collapse: collapse; font-size: 0.85em; margin: 0.5em 0 1em; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.5em; text-align: left; vertical-align: top; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
td.mono { font-family: monospace; white-space: nowrap; }
.scroll { overflow-x: auto; }
td.name { overflow-wrap: anywhere; min-width: 8em; max-width: 22em; }
.structure .backbone { fill: none; stroke: #888; stroke-width: 1.5; }
.structure .pair { stroke: #555; stroke-width: 2; }
.pair.covary { stroke: #1a7f37; stroke-width: 4.5; }
.structure circle.nt { stroke: #444; stroke-width: 0.8; }
.structure .paired circle.nt { stroke: #000; stroke-width: 1.4; }
.structure text.nt { font-family: monospace; font-size: 12px; font-weight: bold;
  text-anchor: middle; dominant-baseline: central; }
.structure text.number { font-size: 9px; fill: #333; text-anchor: middle; dominant-baseline: central; }
.structure text.end { font-size: 10px; font-weight: bold; fill: #000; text-anchor: middle;
  dominant-baseline: central; }
.logo .paired-ground { fill: #e4ecf7; }
.logo .glyph.unpaired { fill-opacity: 0.3; stroke-width: 0.8; vector-effect: non-scaling-stroke; }
.logo .glyph { stroke-width: 0; }
.logo .axis, .map .axis { stroke: #333; stroke-width: 1; }
.logo .arc { fill: none; stroke: #666; stroke-width: 1.2; }
.logo .arc.covary { stroke: #1a7f37; stroke-width: 2.5; }
.logo .partner { font-size: 8px; fill: #555; dominant-baseline: central; }
.logo .partner.covary { fill: #1a7f37; font-weight: bold; }
.logo .structure-mark { font-family: monospace; font-size: 12px; text-anchor: middle; }
.logo .column-number { font-size: 8px; fill: #333; text-anchor: middle; }
.tick { font-size: 10px; fill: #333; text-anchor: end; dominant-baseline: central; }
.map .tick { text-anchor: middle; }
.tick.start { text-anchor: start; }
.map .name, .map .coordinates { font-family: monospace; font-size: 11px; dominant-baseline: central; }
.map .track { fill: #9a9a9a; }
.map .region { fill: #c2185b; stroke: #5a0a2a; stroke-width: 0.8; }
dl.settings { display: grid; grid-template-columns: max-content auto; gap: 0.1em 1em; font-size: 0.9em; }
dl.settings dt { font-weight: bold; }
dl.settings dd { margin: 0; font-family: monospace; overflow-wrap: anywhere; }
@media print {
  body { max-width: none; margin: 0; font-size: 10pt; }
  section.motif { break-before: page; page-break-before: always; }
  section.motif:first-of-type { break-before: auto; page-break-before: auto; }
  pre.alignment { font-size: 7.5pt; overflow: visible; white-space: pre; }
  .scroll { overflow: visible; }
  td.mono { white-space: normal; word-break: break-all; }
  a { color: inherit; text-decoration: none; }
}
)";

}  // namespace

// Leaves two elements open, html and body, for the caller to fill and close. The three others
// opened here are head, style and body's predecessor content, and they are closed before body
// starts.
void PageSkeleton::Open(SvgWriter& html, const std::string& title) {
  // The doctype has to come before everything else, as browsers otherwise fall back to quirks mode
  // and lay the page out by other rules.
  html.Markup("<!DOCTYPE html>\n");
  html.Open("html", {{"lang", "en"}});
  html.Open("head");
  // The encoding is declared ahead of the title, since browsers look for it only near the start of
  // the document and the title may hold characters beyond ASCII.
  html.Empty("meta", {{"charset", "utf-8"}});
  // Nothing may be loaded from anywhere and no script may run: the page is
  // complete in itself, and input text that slipped through could not act.
  html.Empty("meta", {{"http-equiv", "Content-Security-Policy"},
                      {"content", "default-src 'none'; style-src 'unsafe-inline'; "
                                  "base-uri 'none'; form-action 'none'"}});
  // Without this, phones lay the page out at a desktop width and shrink it, and the wrapping of
  // the "forms" box would not take effect.
  html.Empty("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  html.Text("title", {}, title);
  // The policy above allows inline styles because the page depends on them: this element, and the
  // style attribute RegionTables puts on the rows of non-members.
  html.Open("style");
  // Goes in as raw markup because browsers do not decode entities inside a style element: an
  // escaped ">" would break the rule ".forms > figure".
  html.Markup(kStyle);
  html.Close();
  // The Close before this one ends the style element, and this one ends the head.
  html.Close();
  html.Markup("\n");
  html.Open("body");
}
