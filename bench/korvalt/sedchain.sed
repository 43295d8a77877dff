# SPDX-License-Identifier: MIT
# The fourteen rewrites as a GNU sed -E script, for comparison (run with sed -i -E -f). sed has
# no minimal matching, so the names of columns and rows stop at their first closing quote.
s/_data(\s*)\((\s*)QtTestTable\s*&\s*\w*\s*\)/_data\1()/g
s/\w+\.defineElement\s*\(\s*"([^"]+)"\s*,\s*"([^"]+)"\s*\)/QTest::addColumn<\1>("\2")/g
s/\*\w+\.newData(\s*)(\(\s*"[^"]*"\s*\))/QTest::newRow\1\2/g
s/namespace(\s+)QtTest/namespace\1QTest/g
s/QtTest(\s*)::/QTest\1::/g
s/QTTEST_MAIN/QTEST_MAIN/g
s/QTTEST_APPLESS_MAIN/QTEST_APPLESS_MAIN/g
s/QTTEST_NOOP_MAIN/QTEST_NOOP_MAIN/g
s/QtTestEventLoop/QTestEventLoop/g
s/QtTestEventList/QTestEventList/g
s/QtTestAccessibility/QTestAccessibility/g
s/QTest::sleep/QTest::qSleep/g
s/QTest::wait/QTest::qWait/g
s/\bVERIFY(\s*\()/QVERIFY\1/g
s/\bFAIL(\s*\()/QFAIL\1/g
s/\bVERIFY2(\s*\()/QVERIFY2\1/g
s/\bCOMPARE(\s*\()/QCOMPARE\1/g
s/\bSKIP(\s*\()/QSKIP\1/g
s/\bVERIFY_EVENT(\s*\()/QVERIFY_EVENT\1/g
s/\bEXPECT_FAIL(\s*\()/QEXPECT_FAIL\1/g
s/\bFETCH(\s*\()/QFETCH\1/g
s/\bFETCH_GLOBAL(\s*\()/QFETCH_GLOBAL\1/g
s/\bTEST(\s*\()/QTEST\1/g
s/\bWARN(\s*\()/QWARN\1/g
