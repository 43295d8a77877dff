// SPDX-License-Identifier: MIT
#pragma once

class QMessageBox;

// A question that comes up by itself (another program changed the file, a dead editor left
// changes) may take the keyboard in the middle of a word: a message box answers a bare letter
// that is one of its mnemonics, so the next letter typed would pick an answer the user never
// read. Once this is called, `box` takes its letters only with Alt held; Return, Escape, Tab and
// Space go on working, and its default answer stays the one that loses nothing.
void answerLettersOnlyWithAlt(QMessageBox *box);
