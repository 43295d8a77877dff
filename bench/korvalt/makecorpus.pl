#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Writes a deterministic corpus of old-API test sources: FILES files of about MB megabytes each,
# mostly ordinary code lines, about a fifth of them lines that korvalt rewrites.
# usage: makecorpus.pl DIR [FILES [MB]]
use strict;
use warnings;

my ($dir, $files, $megabytes) = @ARGV;
die "usage: makecorpus.pl DIR [FILES [MB]]\n" unless defined $dir;
$files //= 5;
$megabytes //= 10;

my $state = 20261231;
sub pick { $state = ($state * 1103515245 + 12345) % 2147483648; return $state % $_[0]; }

my @names = qw(input expected count parser widget model index value first second empty result);
my @types = ('QString', 'int', 'QList<int>', 'double', 'QStringList', 'QMap<QString, int>', 'bool');
my @ordinary = (
    sub { "    int $names[pick(scalar @names)] = $names[pick(scalar @names)].size() + " . pick(1000) . ";\n" },
    sub { "    for (int i = 0; i < $names[pick(scalar @names)].count(); ++i)\n" },
    sub { "        total += values[i] * " . pick(97) . ";\n" },
    sub { "    if ($names[pick(scalar @names)].isEmpty() && !flags.testFlag(Option" . pick(9) . "))\n" },
    sub { "    QString text = QString::number(" . pick(100000) . ").rightJustified(8);\n" },
    sub { "    // check the $names[pick(scalar @names)] against the reference table, case " . pick(500) . "\n" },
    sub { "    return helper->process($names[pick(scalar @names)], $names[pick(scalar @names)]);\n" },
    sub { "}\n" },
    sub { "\n" },
    sub { "    emit changed(QPoint(" . pick(640) . ", " . pick(480) . "));\n" },
    sub { "void Test" . pick(300) . "::initTestCase()\n" },
    sub { "    delete $names[pick(scalar @names)];\n" },
);
my @touched = (
    sub { "void ParserTest::split" . pick(300) . "_data(QtTestTable &t)\n" },
    sub { "    t.defineElement(\"$types[pick(scalar @types)]\", \"$names[pick(scalar @names)]\");\n" },
    sub { "    *t.newData(\"row " . pick(1000) . "\") << QString(\"$names[pick(scalar @names)]\") << " . pick(50) . ";\n" },
    sub { "    VERIFY($names[pick(scalar @names)].isValid());\n" },
    sub { "    COMPARE ($names[pick(scalar @names)], $names[pick(scalar @names)]);\n" },
    sub { "    FETCH(QString, $names[pick(scalar @names)]);\n" },
    sub { "    QtTest::wait(" . pick(200) . ");\n" },
    sub { "QTTEST_MAIN(Test" . pick(300) . ")\n" },
    sub { "    EXPECT_FAIL(\"row " . pick(100) . "\", \"known\", Continue); VERIFY2(ok, \"why\");\n" },
);

mkdir $dir unless -d $dir;
for my $n (1 .. $files) {
    my $path = sprintf("%s/test%02d.cpp", $dir, $n);
    open(my $out, '>', $path) or die "$path: $!\n";
    my $size = 0;
    while ($size < $megabytes * 1000000) {
        my $line = pick(5) == 0 ? $touched[pick(scalar @touched)]->() : $ordinary[pick(scalar @ordinary)]->();
        print $out $line;
        $size += length $line;
    }
    close($out) or die "$path: $!\n";
}
