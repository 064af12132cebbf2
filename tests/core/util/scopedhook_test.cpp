/*
 * Checks that ScopedHook, given a setter that installs a hook and returns the one it replaced,
 * puts each replaced hook back when its scope ends, inner first, down to the default returning 0.
 */
#include "core/util/scopedhook.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
std::function<int()>& current()
{
    static std::function<int()> h = [] { return 0; };
    return h;
}
std::function<int()> setHook(std::function<int()> h)
{
    // After the swap h holds the old hook, so returning it gives ScopedHook what it must later
    // restore.
    std::swap(current(), h);
    return h;
}
}  // namespace

TEST(ScopedHookTest, PutsBackWhatItReplacedEvenWhenNested)
{
    {
        syt::ScopedHook outer(&setHook, std::function<int()>([] { return 1; }));
        EXPECT_EQ(current()(), 1);
        {
            syt::ScopedHook inner(&setHook, std::function<int()>([] { return 2; }));
            EXPECT_EQ(current()(), 2);
        }
        EXPECT_EQ(current()(), 1);
    }
    EXPECT_EQ(current()(), 0);
}
