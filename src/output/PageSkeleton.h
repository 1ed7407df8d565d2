// The frame of the page: the document's head with its styles, and the
// policy that keeps it self-contained (nothing is fetched, no script runs).
#ifndef HELIXSIEVE_PAGESKELETON_H
#define HELIXSIEVE_PAGESKELETON_H

#include <string>

#include "SvgWriter.h"

class PageSkeleton {
 public:
  // Writes the doctype and the head of a page called `title`, then opens
  // the html and body elements: the page's content goes in them.
  static void Open(SvgWriter& html, const std::string& title);
};

#endif
