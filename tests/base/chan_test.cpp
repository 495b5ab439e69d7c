/*
 * Exercises the channel and spawn_thread, mostly by who still holds an end. Dropping the last
 * sender ends reception, and dropping the receiver makes sends fail, even one already waiting.
 * Tests that receive from a thread therefore hand it a copy of the sender and reset their own, so
 * that recv can report the end.
 */
#include "base/chan.h"
#include "base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace calvera::base {
namespace {

using std::chrono::milliseconds;

TEST(Channel, DeliversInOrderAndSeesTheLastSenderGo)
{
    auto [sender, receiver] = chan::unbounded<int>();
    // This copy keeps the channel connected after sender.reset(), which is why the drained queue
    // reports Empty and TimedOut until second goes too.
    auto second = sender;
    EXPECT_TRUE(sender.send(1));
    EXPECT_TRUE(second.send(2));
    sender.reset();
    EXPECT_EQ(receiver.recv(), 1);
    EXPECT_EQ(receiver.try_recv().value, 2);
    EXPECT_EQ(receiver.try_recv().status, chan::RecvStatus::Empty);
    EXPECT_EQ(receiver.recv_for(milliseconds(20)).status, chan::RecvStatus::TimedOut);
    second.reset();
    EXPECT_EQ(receiver.try_recv().status, chan::RecvStatus::Disconnected);
    EXPECT_EQ(receiver.recv(), std::nullopt);
}

TEST(Channel, TrySendNeverWaitsForRoom)
{
    auto channel = chan::bounded<int>(2);
    EXPECT_TRUE(channel.sender.try_send(1));
    EXPECT_TRUE(channel.sender.try_send(2));
    EXPECT_FALSE(channel.sender.try_send(3)) << "a full channel refuses at once";
    EXPECT_EQ(channel.receiver.recv(), 1);
    EXPECT_TRUE(channel.sender.try_send(4));
    EXPECT_EQ(channel.receiver.recv(), 2);
    EXPECT_EQ(channel.receiver.recv(), 4);
    channel.receiver.reset();
    EXPECT_FALSE(channel.sender.try_send(5)) << "nobody receives";
    EXPECT_FALSE(chan::Sender<int>().try_send(6));
}

TEST(Channel, SendFailsOnceTheReceiverIsGone)
{
    auto channel = chan::bounded<int>(1);
    EXPECT_TRUE(channel.sender.send(1));
    std::atomic<bool> returned{false};
    // Starts as true so that the final check proves send itself returned false.
    std::atomic<bool> result{true};
    std::thread blocked([&] {
        result = channel.sender.send(2);  // waits for room
        returned = true;
    });
    // Gives the thread time to block. Should it start later than that, send meets a channel
    // without a receiver and fails all the same.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_FALSE(returned);
    channel.receiver.reset();
    blocked.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(channel.sender.receiver_alive());
}

TEST(Channel, BoundedSendWaitsForRoom)
{
    auto [sender, receiver] = chan::bounded<int>(2);
    std::thread producer([s = sender] {
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(s.send(i));
    });
    // Without this reset the loop below would wait forever after item 99, since this copy would
    // keep the channel open.
    sender.reset();
    int expected = 0;
    while (auto v = receiver.recv())
        EXPECT_EQ(*v, expected++);
    producer.join();
    EXPECT_EQ(expected, 100);
}

TEST(Threads, NamedThreadsRunAndSurviveExceptions)
{
    auto [sender, receiver] = chan::unbounded<std::string>();
    ASSERT_TRUE(spawn_thread("a-rather-long-worker-name", [s = sender] {
        (void)s.send(std::string(current_thread_name()));
        throw std::runtime_error("escaped");
    }));
    sender.reset();
    EXPECT_EQ(receiver.recv(), "a-rather-long-worker-name");
    EXPECT_EQ(receiver.recv(), std::nullopt);  // the body ended and dropped its sender
    EXPECT_EQ(current_thread_name(), "");
}

}
}
