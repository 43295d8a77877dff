#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# The fourteen rewrites as a perl script, for comparison: rewrites each named file in place when
# a line changed and reports the count, like korvalt in write mode.
use strict;
use warnings;

my @macros = qw(VERIFY FAIL VERIFY2 COMPARE SKIP VERIFY_EVENT EXPECT_FAIL FETCH FETCH_GLOBAL TEST WARN);
my @renamings = (
    ['QTTEST_MAIN', 'QTEST_MAIN'], ['QTTEST_APPLESS_MAIN', 'QTEST_APPLESS_MAIN'],
    ['QTTEST_NOOP_MAIN', 'QTEST_NOOP_MAIN'], ['QtTestEventLoop', 'QTestEventLoop'],
    ['QtTestEventList', 'QTestEventList'], ['QtTestAccessibility', 'QTestAccessibility'],
    ['QTest::sleep', 'QTest::qSleep'], ['QTest::wait', 'QTest::qWait'],
);
# The chain is compiled once into one sub, so that every pattern is a constant regex.
my $code = 'sub {' . "\n"
    . 's/_data(\s*)\((\s*)QtTestTable\s*\&\s*\w*\s*\)/_data$1()/g;' . "\n"
    . 's{\w+?\.defineElement\s*?\(\s*?"(.+?)"\s*?,\s*?"(.+?)"\s*?\)}'
    . '{"QTest::addColumn<" . $1 . (substr($1, -1) eq ">" ? " " : "") . ">(\"" . $2 . "\")"}ge;' . "\n"
    . 's/\*\w+?\.newData(\s*?)(\(\s*?".*?"\s*?\))/QTest::newRow$1$2/g;' . "\n"
    . 's/namespace(\s+)QtTest/namespace$1QTest/g;' . "\n"
    . 's/QtTest(\s*)::/QTest$1::/g;' . "\n";
$code .= "s/\\Q$_->[0]\\E/$_->[1]/g;\n" for @renamings;
$code .= "s/\\b$_(\\s*\\()/Q$_\$1/g;\n" for @macros;
$code .= '}';
my $rewrite = eval $code or die $@;

for my $path (@ARGV) {
    open(my $in, '<', $path) or die "Unable to open file '$path' for reading: $!\n";
    my @lines = <$in>;
    close($in);
    my $changes = 0;
    for my $line (@lines) {
        my $old = $line;
        local $_ = $line;
        $rewrite->();
        $line = $_;
        $changes++ if $line ne $old;
    }
    print STDERR "$path: $changes change" . ($changes == 1 ? '' : 's') . " made.\n";
    next unless $changes;
    open(my $out, '>', "$path.perltmp") or die "Unable to open file '$path' for writing: $!\n";
    print $out @lines;
    close($out) or die "Unable to open file '$path' for writing: $!\n";
    rename("$path.perltmp", $path) or die "Unable to open file '$path' for writing: $!\n";
}
