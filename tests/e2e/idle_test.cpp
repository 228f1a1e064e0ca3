// The program between events: after its first paint, with no window
// manager, no input and nothing sent to the server, no thread of it wakes.
//
// Wake-ups are counted, not timed: the kernel counts every time a thread
// goes to sleep again (its voluntary context switches), so a loop that polls
// with a timeout shows one count per timeout however little CPU time each
// costs and however busy the machine is, and a loop that sleeps until an
// event shows none. The count is exact, so the test asks for 0.
#include "program_on_x.h"
#include "thread_switches.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Long enough that a timeout of a second or two shows several times.
constexpr auto quietPeriod = seconds(5);
// The first paint's last work (the swap's reply, a shader cache written by
// Mesa's helper thread) is done once every thread sleeps and none has woken
// across this gap.
constexpr auto settleGap = milliseconds(500);
constexpr auto settleTimeout = seconds(10);

bool allAsleep(const Switches& threads)
{
    return !threads.empty() && std::all_of(threads.begin(), threads.end(),
                                           [](const auto& thread) { return thread.second.state == 'S'; });
}

class SleepingProgram : public ProgramOnX {};

TEST_F(SleepingProgram, WakesNoThreadWhileNothingHappens)
{
    // No window manager: it would send the window property changes and
    // focus events of its own.
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));

    // Not a measurement: a program that keeps waking never settles, and is
    // then counted all the same.
    Switches before = contextSwitches(program.pid());
    waitUntil(
        [&] {
            std::this_thread::sleep_for(settleGap);
            const Switches now = contextSwitches(program.pid());
            const bool settled = allAsleep(before) && allAsleep(now) && sameCounts(before, now);
            before = now;
            return settled;
        },
        settleTimeout);

    std::this_thread::sleep_for(quietPeriod);
    const Switches after = contextSwitches(program.pid());
    ASSERT_TRUE(program.running()) << "the program ended; its error output:\n" << program.errorOutput();
    // llvmpipe's rasteriser threads count as much as the main thread: after a
    // frame they wait on a condition until the next one.
    EXPECT_TRUE(sameCounts(before, after))
        << "with nothing happening for " << quietPeriod.count() << " s, the program's " << after.size()
        << " threads woke:" << describeWakeUps(before, after);
}

}  // namespace
