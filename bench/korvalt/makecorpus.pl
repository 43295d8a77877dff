#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Writes a deterministic corpus of old-API test sources: FILES files of about MB megabytes each,
# mostly ordinary code lines, about a fifth of them lines that korvalt rewrites. With --tree, a
# tree of FILES files of 1 to 20 KB, a hundred to a folder, of which PERCENT percent hold such
# lines (again a fifth of their lines, and at least the first) and the others only ordinary
# ones. PER_FOLDER, MIN and MAX change the files to a folder and the range of their sizes in bytes.
# usage: makecorpus.pl DIR [FILES [MB]]
#        makecorpus.pl --tree DIR FILES PERCENT [PER_FOLDER MIN MAX]
use strict;
use warnings;

my $tree = @ARGV && $ARGV[0] eq '--tree';
shift @ARGV if $tree;
my ($dir, $files, $third, $per_folder, $min_bytes, $max_bytes) = @ARGV;
die "usage: makecorpus.pl DIR [FILES [MB]] | --tree DIR FILES PERCENT [PER_FOLDER MIN MAX]\n"
    unless defined $dir && (!$tree || defined $third);
$files //= 5;
my $megabytes = $third // 10;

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

# write_file PATH BYTES OLD_API: ordinary lines, and with OLD_API a fifth of lines to rewrite.
sub write_file {
    my ($path, $bytes, $old_api) = @_;
    open(my $out, '>', $path) or die "$path: $!\n";
    my $size = 0;
    while ($size < $bytes) {
        my $line = $old_api && ($size == 0 || pick(5) == 0) ? $touched[pick(scalar @touched)]->()
                                             : $ordinary[pick(scalar @ordinary)]->();
        print $out $line;
        $size += length $line;
    }
    close($out) or die "$path: $!\n";
}

mkdir $dir unless -d $dir;
if (!$tree) {
    write_file(sprintf("%s/test%02d.cpp", $dir, $_), $megabytes * 1000000, 1) for 1 .. $files;
    exit 0;
}
# Every hundredth file (or as many as PERCENT asks) holds old-API lines, spread over the tree.
my $percent = $third;
$per_folder //= 100;
$min_bytes //= 1000;
$max_bytes //= 20000;
my $changed = 0;
for my $n (0 .. $files - 1) {
    my $folder = sprintf("%s/part%03d", $dir, int($n / $per_folder));
    mkdir $folder unless -d $folder;
    my $old_api = int(($n + 1) * $percent / 100) > $changed;
    $changed++ if $old_api;
    write_file(sprintf("%s/test%05d.cpp", $folder, $n),
               $min_bytes + pick($max_bytes - $min_bytes + 1), $old_api);
}
