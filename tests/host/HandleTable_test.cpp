/*
 * Drives the handle table, and the descriptor store built on top of it, through their calls and
 * reads back the counters and bytes they record. Each test builds its own table, so planned
 * failures and counts start fresh. The store works on the table it is given: a descriptor it makes
 * can be disposed or inspected through that table, and the store notices.
 */
#include "host/HandleTable.h"

#include <vector>

#include <gtest/gtest.h>

#include "host/DescriptorStore.h"

namespace {

using nimbrel::host::DescriptorStore;
using nimbrel::host::HandleKind;
using nimbrel::host::HandleTable;

// The fault must hit exactly the n-th call from now, and only that one.
TEST(HandleTableTest, InjectedFaultsHitTheNthCallOnly)
{
    HandleTable t;
    t.failNewOnCall(2);
    Handle first = t.newProc(1);
    Handle second = t.newProc(1);
    Handle third = t.newProc(1);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    // The failed call is counted too: three calls, one null result, count 3.
    EXPECT_EQ(t.newCalls(), 3);

    // Lock failures are planned apart from allocation failures, and counting starts at this call.
    t.failLockOnCall(1);
    EXPECT_EQ(t.lockProc(first, 1), nullptr);
    EXPECT_NE(t.lockProc(first, 1), nullptr);
    EXPECT_EQ(t.lockCount(first), 1) << "a failed lock takes no lock";
}

// Blocks never move, unlocks without a lock are accepted, and misuse of a dead or foreign handle is
// counted instead of touching freed memory.
TEST(HandleTableTest, LocksAreStableAndMisuseIsRecorded)
{
    HandleTable t;
    Handle h = t.newProc(1);
    char* a = t.lockProc(h, 1);
    a[0] = 7;
    // A second lock without an unlock makes the count 2, so the three unlocks below go 2, 1, 0 and
    // stay at 0.
    char* b = t.lockProc(h, 0);
    EXPECT_EQ(a, b);
    t.unlockProc(h);
    t.unlockProc(h);
    t.unlockProc(h);
    EXPECT_EQ(t.lockCount(h), 0);
    EXPECT_EQ(t.misuses(), 0);
    // The byte written through the first pointer is still there after the last unlock.
    EXPECT_EQ(t.bytes(h), std::vector<char>{7});

    t.disposeProc(h);
    EXPECT_FALSE(t.alive(h));
    t.disposeProc(h);
    EXPECT_EQ(t.lockProc(h, 1), nullptr);
    // The address of a local variable is a handle the table never gave out.
    int foreign = 0;
    t.disposeProc(reinterpret_cast<Handle>(&foreign));
    // The three are the second dispose, the lock of the dead handle and the foreign dispose;
    // asking alive() adds none.
    EXPECT_EQ(t.misuses(), 3);
    EXPECT_EQ(t.aliveCount(), 0);
}

TEST(DescriptorStoreTest, ReadsOnlyLiveDescriptorsOfItsFormat)
{
    HandleTable t;
    DescriptorStore store(t);
    const DescriptorKeyID keys[] = {0};
    Handle good = store.makeEmpty();
    Handle block = t.newProc(10);
    // The kind is right but the bytes are not, so openRead has to look at the contents as well.
    Handle damaged =
        t.create(HandleKind::Descriptor, std::vector<char>{'N', 'D', 'S', 'X', 1, 0, 0, 0, 0, 0});

    ReadDescriptorToken token = store.openRead(good, keys);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(store.closeRead(token), 0);
    EXPECT_NE(store.closeRead(token), 0) << "a token closes once";
    EXPECT_EQ(store.misuses(), 1);
    EXPECT_EQ(store.openRead(block, keys), nullptr) << "a data block is no descriptor";
    EXPECT_EQ(store.openRead(damaged, keys), nullptr);
    t.disposeProc(good);
    EXPECT_EQ(store.openRead(good, keys), nullptr) << "a disposed descriptor";
    // The first recorded list comes from the first openRead.
    EXPECT_EQ(store.keyLists().front(), std::vector<DescriptorKeyID>{0});

    // From here a valid close reports this code instead of 0.
    store.closeReadResult = -1715;
    token = store.openRead(store.makeEmpty(), keys);
    EXPECT_EQ(store.closeRead(token), -1715);
}

TEST(DescriptorStoreTest, WriteMakesAFreshEmptyDescriptorUnlessFailed)
{
    HandleTable t;
    DescriptorStore store(t);
    WriteDescriptorToken token = store.openWrite();
    ASSERT_NE(token, nullptr);
    Handle made = nullptr;
    EXPECT_EQ(store.closeWrite(token, &made), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(t.kind(made), HandleKind::Descriptor);
    EXPECT_TRUE(DescriptorStore::valid(t.bytes(made)));

    store.failOpenWrite = true;
    EXPECT_EQ(store.openWrite(), nullptr);
    // The refused call counts as well.
    EXPECT_EQ(store.openWrites(), 2);
}

} // namespace
