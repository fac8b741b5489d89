/*
 * Picks a limb's field by its number in the per-limb records, and derives the default settings and
 * the figure's scaled lengths from the constant tables.
 */
#include "core/world.h"

int32_t& LimbAssignment::operator[](int32_t limb)
{
    switch (limb) {
    case LeftHand:
        return leftHand;
    case RightHand:
        return rightHand;
    case LeftFoot:
        return leftFoot;
    // Every value other than 0, 1 or 2 selects the right foot.
    default:
        return rightFoot;
    }
}

int32_t LimbAssignment::operator[](int32_t limb) const
{
    // The non-const overload only picks a field and writes nothing.
    return const_cast<LimbAssignment&>(*this)[limb];
}

Point& ContactSet::operator[](int32_t limb)
{
    switch (limb) {
    case LeftHand:
        return leftHand;
    case RightHand:
        return rightHand;
    case LeftFoot:
        return leftFoot;
    default:
        return rightFoot;
    }
}

Point ContactSet::operator[](int32_t limb) const
{
    return const_cast<ContactSet&>(*this)[limb];
}

StoredSettings defaultSettings()
{
    // Member initialisers already set size and spacing; only the colours start at zero.
    StoredSettings settings;
    for (int32_t i = 0; i < kColourCount; ++i)
        settings.colours[i] = static_cast<uint32_t>(kSettingDefaults[kFirstColourSetting + i].value);
    return settings;
}

BodyDimensions scaledBody(int32_t size)
{
    // Multiplies first: at size 3 the neck is 14 * 3 / 5 = 8, whereas 3 / 5 alone would truncate
    // to 0.
    auto scale = [size](int32_t base) { return base * size / 5; };
    const BodyDimensions& b = baseDimensions;
    return {scale(b.shin),     scale(b.thigh),   scale(b.hipWidth), scale(b.torso),     scale(b.shoulderWidth),
            scale(b.upperArm), scale(b.forearm), scale(b.neck),     scale(b.headWidth), scale(b.headHeight)};
}
