/*
 * Checks who owns child components. A ColouredBox only detaches a child it was given. A
 * GlimraToolbar deletes the buttons its addButton made when the toolbar itself is destroyed.
 */
#include "look/ColouredBox.h"
#include "look/GlimraToolbar.h"

#include <gtest/gtest.h>

namespace
{
// A child that says when it goes.
class Probe : public juce::Component
{
public:
    explicit Probe(bool& goneFlag) : gone(goneFlag) {}
    ~Probe() override { gone = true; }

private:
    bool& gone;
};
} // namespace

TEST(ColouredBoxTest, ABoxNeverDeletesAChildItDidNotTake)
{
    bool gone = false;
    auto child = std::make_unique<Probe>(gone);
    {
        ColouredBox box("Box", juce::Colours::black);
        box.addAndMakeVisible(*child);
    }
    if (gone)
        (void)child.release(); // already deleted by the box: do not delete it twice
    EXPECT_FALSE(gone);
    ASSERT_NE(child, nullptr);
    // Once the box is gone, the child must still exist and have no parent left pointing at the
    // destroyed box.
    EXPECT_EQ(child->getParentComponent(), nullptr);
}

TEST(ColouredBoxTest, AToolbarDeletesTheButtonsItMadeOnceWithItself)
{
    int buttonsAlive = 0;
    struct Watch : juce::ComponentListener
    {
        int& alive;
        explicit Watch(int& a) : alive(a) {}
        // Each button deletion counts down once. Ending at zero after the scope means both
        // buttons, one per side, went with the bar.
        void componentBeingDeleted(juce::Component&) override { --alive; }
    } watch(buttonsAlive);
    {
        GlimraToolbar bar(juce::Colours::black);
        for (bool right : {false, true})
        {
            bar.addButton("B", nullptr, {}, right)->addComponentListener(&watch);
            ++buttonsAlive;
        }
    }
    EXPECT_EQ(buttonsAlive, 0);
}
