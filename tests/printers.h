// How the world's records read in test messages.
#pragma once

#include "core/world.h"

#include <ostream>
#include <string>

// GoogleTest prints the values of a failed comparison through these operators, so a test that
// includes this header shows fields instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const Point& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

// The closing round bracket marks right and bottom as excluded: [0, 0, 64, 64) covers pixels 0 to
// 63 each way.
inline std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

inline std::ostream& operator<<(std::ostream& out, const Hold& h)
{
    return out << "hold (" << h.x << ", " << h.y << ") icon " << h.iconId << (h.chalked ? " chalked" : "");
}

inline std::ostream& operator<<(std::ostream& out, const Crack& c)
{
    return out << "crack (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")";
}

// Hands come before feet and left before right, the order of the limb numbers.
inline std::ostream& operator<<(std::ostream& out, const LimbAssignment& a)
{
    return out << "limbs {" << a.leftHand << ", " << a.rightHand << ", " << a.leftFoot << ", " << a.rightFoot << "}";
}

// Each contact goes through the Point operator above and so appears as a bracketed pair.
inline std::ostream& operator<<(std::ostream& out, const ContactSet& c)
{
    return out << "contacts {" << c.leftHand << ", " << c.rightHand << ", " << c.leftFoot << ", " << c.rightFoot << "}";
}

inline std::ostream& operator<<(std::ostream& out, const BodyDimensions& b)
{
    return out << "body {" << b.shin << ", " << b.thigh << ", " << b.hipWidth << ", " << b.torso << ", "
               << b.shoulderWidth << ", " << b.upperArm << ", " << b.forearm << ", " << b.neck << ", " << b.headWidth
               << ", " << b.headHeight << "}";
}

// A row of a table of cases that carries a name: it prints as that name, and rowName names its test after it.
struct NamedRow {
    const char* name = "";
};

// Takes the base by reference, so a row type derived from NamedRow prints by its name too.
inline std::ostream& operator<<(std::ostream& out, const NamedRow& row)
{
    return out << row.name;
}

// GoogleTest needs these names to be unique within a suite and made of letters, digits and
// underscores, so the rows' names must be too.
inline constexpr auto rowName = [](const auto& info) { return std::string(info.param.name); };
