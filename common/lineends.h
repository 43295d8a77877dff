#pragma once

#include <QByteArray>

// Turns every carriage return and line feed pair into a line feed, in place. Qt's text mode does
// this too but also drops every other carriage return; here a lone one stays.
void joinCrLfPairs(QByteArray &bytes);
