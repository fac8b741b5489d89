// Correctly rounded atan2, sin, cos and hypot: the exact value rounded to the nearest double (ties to even),
// the same on every compiler and C library, so a seed replays the same climb everywhere.
//
// Domain: every finite double (and pair of doubles). NaN, infinities and signed zeros come out as C99's
// functions give them. Assumes the default rounding mode (to nearest).
#pragma once

namespace crmath {

double atan2(double y, double x);
double sin(double x);
double cos(double x);
double hypot(double x, double y);

} // namespace crmath
