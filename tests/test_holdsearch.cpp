// The hold search: candidates, filters, ties and the crack slots.
#include "climb_fixture.h"
#include "climbing/holdsearch.h"
#include "wall/random.h"

#include <gtest/gtest.h>

namespace {

// Gathers the return value and both output arguments of one search, so that a test can check them
// together.
struct SearchResult {
    int32_t index;
    int32_t bestY;
    Hold crackPoint;
};

// The search as move choice makes it: feet not above their hip.
HeightLimit heightLimitOf(int32_t limb)
{
    // Limbs are numbered left hand, right hand, left foot, right foot, so this comparison picks
    // out the feet.
    return limb >= LeftFoot ? HeightLimit::NotAboveLimitPoint : HeightLimit::None;
}

SearchResult search(ClimbFixture& f, int32_t limb, Candidates candidates = Candidates::HoldsAndCracks)
{
    // Indexed by limb: a hand is measured from its shoulder, a foot from its hip.
    const Point limit[4] = {f.pose.leftShoulder, f.pose.rightShoulder, f.pose.leftHip, f.pose.rightHip};
    SearchResult r{};
    r.index = findBestHold(f.world, limit[limb], r.bestY, heightLimitOf(limb), limb, candidates, f.pose, r.crackPoint);
    return r;
}

TEST(FindBestHold, NothingQualifiesLeavesTheFreeSlotAlone)
{
    ClimbFixture f({{100, 100, 1004, 0}}, {{900, 100, 910, 90}});
    // An unlikely record placed in the free slot, so that a stray write by any of the four
    // searches shows up at the end.
    const Hold sentinel{7, 8, 9, 1};
    f.world.holds[f.slot(0)] = sentinel;
    for (int32_t limb = LeftHand; limb <= RightFoot; ++limb) {
        const SearchResult r = search(f, limb);
        EXPECT_EQ(r.index, -1);
        // 10000 is the starting height, lower on the wall than any candidate here, and it stays
        // when nothing qualifies.
        EXPECT_EQ(r.bestY, 10000);
    }
    EXPECT_EQ(f.world.holds[f.slot(0)], sentinel);
}

TEST(FindBestHold, CracksOnlyNeverLooksAtHolds)
{
    // The hold is higher than the crack end, 322 against 340, so it wins whenever holds are
    // searched. Getting the crack end therefore shows that the holds were skipped.
    const Point hold{470, 322}, crackEnd{475, 340};
    ClimbFixture f({{hold.x, hold.y, 1004, 0}}, {{crackEnd.x, crackEnd.y, 600, 600}});
    ASSERT_TRUE(f.reaches(LeftHand, hold));
    ASSERT_TRUE(f.reaches(LeftHand, crackEnd));
    const SearchResult cracks = search(f, LeftHand, Candidates::CracksOnly);
    EXPECT_EQ(cracks.index, f.slot(0));
    EXPECT_EQ(cracks.bestY, crackEnd.y);
    EXPECT_EQ(cracks.crackPoint.x, crackEnd.x);
    const SearchResult all = search(f, LeftHand, Candidates::HoldsAndCracks);
    EXPECT_EQ(all.index, 4);
    EXPECT_EQ(all.bestY, hold.y);
}

TEST(FindBestHold, CrackPointStaysWithTheSearchNotInTheFreeSlot)
{
    const Point crackEnd{475, 340};
    ClimbFixture f({}, {{crackEnd.x, crackEnd.y, 900, 900}});
    const SearchResult r = search(f, LeftHand);
    ASSERT_EQ(r.index, f.slot(0));
    // The search hands the winning end back through crackPoint and leaves the free slot empty, so
    // a search whose result is not used changes no limb's record.
    EXPECT_EQ(f.world.holds[f.slot(0)], Hold{});
    // The probe slot keeps the last end point written into it.
    EXPECT_EQ(f.world.holds[f.slot(5)].x, 900);
    // This is the step that copies the point into the free slot and makes the hand name it.
    assignLimb(f.world, LeftHand, r.index, r.crackPoint);
    EXPECT_EQ(f.world.holds[f.slot(0)].x, crackEnd.x);
    EXPECT_EQ(f.world.limbs.leftHand, f.slot(0));
}

TEST(FindBestHold, FeetSkipWholeCracksReachingAboveTheHip)
{
    // The hip is read from a throwaway fixture because the hold and crack placed around it are
    // needed to construct the real one.
    const Point hip = ClimbFixture().pose.leftHip;
    const Point atHipHeight{545, hip.y}, lowEnd{470, 430};
    // The crack's upper end is above the hip, so its reachable lower end is skipped too.
    ClimbFixture f({{atHipHeight.x, atHipHeight.y, 1004, 0}}, {{lowEnd.x, lowEnd.y, 470, hip.y - 1}});
    ASSERT_TRUE(f.reaches(LeftFoot, lowEnd));
    ASSERT_TRUE(f.reaches(LeftFoot, atHipHeight));
    const SearchResult r = search(f, LeftFoot);
    // A hold exactly at hip height still counts as not above the hip, while the crack's upper end
    // is a single pixel over the limit.
    EXPECT_EQ(r.index, 4);
    EXPECT_EQ(r.bestY, hip.y);
}

TEST(FindBestHold, TheLimbsOwnSpotIsNeverACandidateButTheOtherCrackEndIs)
{
    const Point own = ClimbFixture::kStance.leftHand, otherEnd{478, 335};
    // Hold 4 is not held by any limb, yet it lies where the left hand already is. The spot is
    // compared by coordinates, not by index, and each crack end is judged on its own.
    ClimbFixture f({{own.x, own.y, 1004, 0}}, {{own.x, own.y, otherEnd.x, otherEnd.y}});
    ASSERT_TRUE(f.reaches(LeftHand, own));
    ASSERT_TRUE(f.reaches(LeftHand, otherEnd));
    const SearchResult r = search(f, LeftHand);
    EXPECT_EQ(r.index, f.slot(0));
    EXPECT_EQ(r.crackPoint.x, otherEnd.x);
    EXPECT_EQ(r.crackPoint.y, otherEnd.y);
}

TEST(FindBestHold, AHeldHoldIsNoCandidateButACrackEndAtTheSameSpotIs)
{
    // The right hand holds hold 1; the left hand may go to its x (the side rule admits equality) only by the crack.
    const Point rightHand = ClimbFixture::kStance.rightHand;
    ClimbFixture f({}, {{rightHand.x, rightHand.y, 900, 900}});
    ASSERT_TRUE(f.reaches(LeftHand, rightHand));
    const SearchResult r = search(f, LeftHand);
    EXPECT_EQ(r.index, f.slot(0));
    EXPECT_EQ(r.bestY, rightHand.y);
    // The same stance without the crack finds nothing, so the result above came from the crack end
    // and not from hold 1.
    ClimbFixture holdsOnly;
    EXPECT_EQ(search(holdsOnly, LeftHand).index, -1);
}

TEST(FindBestHold, AtEqualHeightTheCrackEndBeatsTheHoldAndTheFirstHoldBeatsTheNext)
{
    const Point a{470, 330}, b{500, 330};
    // All candidates are at y 330. Cracks are searched before holds and a later candidate must be
    // strictly higher to replace the best, so the crack end stays; without it, hold 4 stays ahead
    // of hold 5.
    ClimbFixture f({{a.x, a.y, 1004, 0}, {b.x, b.y, 1005, 0}}, {{b.x, b.y, 900, 900}});
    ASSERT_TRUE(f.reaches(LeftHand, a));
    ASSERT_TRUE(f.reaches(LeftHand, b));
    EXPECT_EQ(search(f, LeftHand).index, f.slot(0));
    ClimbFixture holds({{a.x, a.y, 1004, 0}, {b.x, b.y, 1005, 0}});
    EXPECT_EQ(search(holds, LeftHand).index, 4);
}

TEST(FindBestHold, TheSideRuleKeepsEachLimbOnItsSide)
{
    // Reachable by the right hand, but left of the left hand.
    const Point leftOfLeftHand{470, 350};
    ClimbFixture f({{leftOfLeftHand.x, leftOfLeftHand.y, 1004, 0}});
    // Reach is checked first so that the side rule is what rejects the hold.
    ASSERT_TRUE(f.reaches(RightHand, leftOfLeftHand));
    EXPECT_EQ(search(f, RightHand).index, -1);
}

TEST(FreeCrackSlot, IsTheFirstSlotNoLimbNames)
{
    ClimbFixture f;
    EXPECT_EQ(freeCrackSlot(f.world), f.slot(0));
    // Two hands on one slot use it up once, so three slots are taken and the fourth is free.
    f.world.limbs = {f.slot(0), f.slot(0), f.slot(1), f.slot(2)};
    EXPECT_EQ(freeCrackSlot(f.world), f.slot(3));
    // Four limbs can name at most four slots, so a fifth guarantees a free one. The probe slot
    // comes after these five.
    f.world.limbs = {f.slot(0), f.slot(1), f.slot(2), f.slot(3)};
    EXPECT_EQ(freeCrackSlot(f.world), f.slot(4));
}

// The search as its rules read, with a pose solve for every candidate: the program's filters must not change it.
int32_t literalSearch(World& w, Point limit, int32_t& bestY, int32_t belowOnly, int32_t limb, int32_t cracksOnly,
                      const Pose& pose, Hold& crackPoint)
{
    const int32_t freeSlot = freeCrackSlot(w);
    const int32_t probe = w.holdCount + 5;
    const int32_t value = w.limbs[limb];
    // The far-off point stands for having no spot, as when a foot is on the ground; no candidate
    // in the random walls can equal it.
    const Point spot = namesRecord(w, value) ? Point{w.holds[value].x, w.holds[value].y} : Point{-100, -100};
    const int32_t partnerX[4] = {pose.rightHand.x, pose.leftHand.x, pose.rightFoot.x, pose.leftFoot.x};
    // Even limbs are the left ones. A left limb may go as far right as its partner's x and a right
    // limb as far left, equality included.
    auto sideOk = [&](int32_t x) { return limb % 2 == 0 ? x <= partnerX[limb] : x >= partnerX[limb]; };
    int32_t best = 10000, result = -1;
    for (int32_t i = 0; i < w.crackCount; ++i) {
        const Crack c = w.cracks[i];
        // The higher of the two ends decides for the whole crack, before either end is tried.
        if (belowOnly && std::min(c.y1, c.y2) < limit.y)
            continue;
        for (const Point e : {Point{c.x1, c.y1}, Point{c.x2, c.y2}}) {
            // trialPose takes a record index, so a crack end must be written into a record before
            // it can be tried. Using the probe slot keeps the free slot untouched.
            w.holds[probe].x = e.x;
            w.holds[probe].y = e.y;
            if (e == spot || !trialPose(w, pose, probe, limb) || !sideOk(e.x))
                continue;
            // The strict comparison keeps the first of equally high candidates, here and in the
            // loop over holds below.
            if (e.y < best) {
                best = e.y;
                result = freeSlot;
                crackPoint = w.holds[probe];
            }
        }
    }
    for (int32_t j = 0; !cracksOnly && j < w.holdCount; ++j) {
        const Hold h = w.holds[j];
        const LimbAssignment& l = w.limbs;
        // A hold is ruled out if any limb is on it, and also if it merely shares the searching
        // limb's position.
        if (j == l.leftHand || j == l.rightHand || j == l.leftFoot || j == l.rightFoot || (Point{h.x, h.y} == spot))
            continue;
        if ((belowOnly && h.y < limit.y) || !trialPose(w, pose, j, limb) || !sideOk(h.x))
            continue;
        if (h.y < best) {
            best = h.y;
            result = j;
        }
    }
    bestY = best;
    return result;
}

TEST(FindBestHold, FiltersNeverChangeTheResult)
{
    // Random small walls around the stance, holds and crack ends scattered within reach and beyond.
    seedRandom(2024);
    int32_t found = 0;
    // Gives values from centre - spread to centre + spread, both included: near(510, 150) adds a
    // remainder of 0 to 300 to 360, so it ranges from 360 to 660.
    auto near = [](int32_t centre, int32_t spread) { return centre - spread + nextRandom() % (2 * spread + 1); };
    for (int32_t round = 0; round < 300; ++round) {
        std::vector<Hold> holds;
        std::vector<Crack> cracks;
        for (int32_t i = 0; i < 40; ++i)
            holds.push_back({near(510, 150), near(390, 150), 1000, 0});
        for (int32_t i = 0; i < 15; ++i)
            cracks.push_back({near(510, 150), near(390, 150), near(510, 150), near(390, 150)});
        // Each search gets its own world because both write to the probe slot; sharing one would
        // let the first affect the second.
        ClimbFixture fast(holds, cracks), literal(holds, cracks);
        for (int32_t limb = LeftHand; limb <= RightFoot; ++limb) {
            const Point limit[4] = {fast.pose.leftShoulder, fast.pose.rightShoulder, fast.pose.leftHip,
                                    fast.pose.rightHip};
            for (const Candidates candidates : {Candidates::HoldsAndCracks, Candidates::CracksOnly}) {
                const int32_t belowOnly = limb >= LeftFoot;
                const int32_t cracksOnly = candidates == Candidates::CracksOnly;
                int32_t fastY = 0, literalY = 0;
                Hold fastPoint, literalPoint;
                const int32_t a = findBestHold(fast.world, limit[limb], fastY, heightLimitOf(limb), limb, candidates,
                                               fast.pose, fastPoint);
                const int32_t b = literalSearch(literal.world, limit[limb], literalY, belowOnly, limb, cracksOnly,
                                                literal.pose, literalPoint);
                ASSERT_EQ(a, b) << "round " << round << " limb " << limb;
                found += a >= 0;
                ASSERT_EQ(fastY, literalY);
                // The crack point matters only when a crack won. If a hold won, it may still carry
                // a beaten crack end, and the two searches need not agree on that.
                if (a >= fast.world.holdCount) {
                    ASSERT_EQ(fastPoint, literalPoint);
                }
            }
        }
    }
    // Most searches must find something, or the comparison would prove little.
    EXPECT_GT(found, 300 * 8 / 2);
}

} // namespace
