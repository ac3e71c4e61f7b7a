#pragma once
// The local time zone, looked up once: with TZ unset the C library looks at /etc/localtime again
// on every conversion to or from local time (two file-system lookups each), which for a zip of
// many members costs more than the rest of its listing.

namespace vornis {

// Names /etc/localtime in TZ when TZ is unset, so that the zone is read once and stays the same
// zone. Called before any archive is read, while no other thread runs; a TZ the user set is left
// as it is.
void PinLocalTimeZone();

}  // namespace vornis
