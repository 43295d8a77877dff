// SPDX-License-Identifier: MIT
#pragma once

#include "rewritechain.h"

// The literal texts that the rules need, and the search for them in a line's bytes.

// Literal texts that the steps need, one bit each; a step runs only when the line as read holds
// its bit. That is enough because no step creates a trigger text for a later step: the rewrites
// insert "QTest", a "Q" directly before a macro name and fixed punctuation, and the one text that
// a step makes for a later one, "QTest::sleep" or "QTest::wait" from "QtTest::...", keeps the
// "::sleep" or "::wait" that the line already held.
enum Trigger : unsigned {
    ColumnCall = 1u << 0,
    RowCall = 1u << 1,
    OldNamespace = 1u << 2,
    OldMainMacro = 1u << 3,
    OldEventType = 1u << 4,
    OldAccessibility = 1u << 5,
    SleepCall = 1u << 6,
    WaitCall = 1u << 7,
    VerifyName = 1u << 8, // VERIFY, VERIFY2, VERIFY_EVENT
    FailName = 1u << 9,   // FAIL, EXPECT_FAIL
    CompareName = 1u << 10,
    SkipName = 1u << 11,
    FetchName = 1u << 12, // FETCH, FETCH_GLOBAL
    TestName = 1u << 13,
    WarnName = 1u << 14,
};

// Where, at or after `from`, a trigger text begins, or -1; the bits of those that begin there go
// to `found`.
TextOffset nextTrigger(const uchar *bytes, TextOffset size, TextOffset from, unsigned *found);
