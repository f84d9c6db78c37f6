// The overlay and the badge are built on their first show, not before.
#include "shell/ViewOnFirstUse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LevelView {
    explicit LevelView(std::vector<std::string>& calls)
        : calls(calls)
    {
    }
    void show() { calls.push_back("show"); }
    void showProcessing() { calls.push_back("showProcessing"); }
    void hide() { calls.push_back("hide"); }
    void updateLevel(double) { calls.push_back("level"); }
    std::vector<std::string>& calls;
};

struct PlainView {
    void show() {}
    void showProcessing() {}
    void hide() {}
};

TEST(ViewOnFirstUse, BuildsTheViewAtTheFirstShowOnly)
{
    std::vector<std::string> calls;
    int built = 0;
    ViewOnFirstUse<LevelView> view([&] {
        ++built;
        return std::make_unique<LevelView>(calls);
    });
    RecordingIndicator& indicator = view;
    indicator.hide();
    indicator.updateLevel(0.5);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(view.existing(), nullptr);
    indicator.show();
    indicator.updateLevel(0.5);
    indicator.showProcessing();
    indicator.hide();
    indicator.show();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "level", "showProcessing", "hide", "show"}));
}

TEST(ViewOnFirstUse, ProcessingAloneBuildsTheViewAndAViewWithoutLevelsIgnoresThem)
{
    int built = 0;
    ViewOnFirstUse<PlainView> view([&] {
        ++built;
        return std::make_unique<PlainView>();
    });
    view.showProcessing();
    view.updateLevel(1.0);
    EXPECT_EQ(built, 1);
}

} // namespace
