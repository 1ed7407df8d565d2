// The alignment table of a region against a profile: declared with its
// Profile in Profile.h, since each of the two classes uses the other.
#ifndef HELIXSIEVE_PROFILEDISTANCETABLE_H
#define HELIXSIEVE_PROFILEDISTANCETABLE_H

#include "Profile.h"

#endif
