// A region of a sequence: declared with its Sequence in Sequence.h, since
// each of the two classes uses the other.
#ifndef HELIXSIEVE_REGION_H
#define HELIXSIEVE_REGION_H

#include "Sequence.h"

#endif
