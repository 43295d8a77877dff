// SPDX-License-Identifier: MIT
#pragma once

// The document's transactions driven without a window: a controller whose questions are
// answered from a script, in order, and recorded. A question the script does not expect gets the
// answer that loses nothing (no file, Cancel, Keep) and is counted, so a test sees it instead of
// hanging on it.
#include "documentcontroller.h"
#include "documentquestions.h"
#include "filesupport.h"

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <variant>

class ScriptedQuestions : public DocumentQuestions
{
public:
    // What was asked: the question's kind ("unsaved", "open", "save", "overwrite", "reload",
    // "utf8", "recover", "openAnyway", "reopenEncoding", "saveFormat", "warning") and what it
    // names: a path, a warning's text, or the arguments joined by '|'.
    struct Asked
    {
        QString kind;
        QString detail;
    };

    ScriptedQuestions &unsaved(UnsavedChanges answer) { return step("unsaved", answer); }
    // The file chooser given `path`, or cancelled when `path` is empty.
    ScriptedQuestions &open(const QString &path) { return step("open", path); }
    ScriptedQuestions &saveTo(const QString &path) { return step("save", path); }
    ScriptedQuestions &overwrite(bool yes) { return step("overwrite", yes); }
    ScriptedQuestions &reload(bool yes) { return step("reload", yes); }
    ScriptedQuestions &saveAsUtf8(bool yes) { return step("utf8", yes); }
    ScriptedQuestions &recover(Recovery::Answer answer) { return step("recover", answer); }
    ScriptedQuestions &openAnyway(bool yes) { return step("openAnyway", yes); }
    ScriptedQuestions &reopenIn(std::optional<TextEncoding> encoding)
    {
        return step("reopenEncoding", encoding);
    }
    ScriptedQuestions &saveWith(std::optional<SaveFormat> format)
    {
        return step("saveFormat", format);
    }
    // A warning, which needs no answer but is expected in its place.
    ScriptedQuestions &warning() { return step("warning", true); }

    bool finished() const { return next == steps.size(); }
    QList<Asked> asked;
    int unexpected = 0;
    // The kinds asked, in order, for a compact comparison.
    QStringList kinds() const
    {
        QStringList all;
        for (const Asked &question : asked)
            all << question.kind;
        return all;
    }
    QStringList warnings() const
    {
        QStringList all;
        for (const Asked &question : asked) {
            if (question.kind == "warning")
                all << question.detail;
        }
        return all;
    }

    UnsavedChanges askAboutUnsavedChanges() override
    {
        return take<UnsavedChanges>("unsaved", QString(), UnsavedChanges::Cancel);
    }
    QString fileToOpen() override { return take<QString>("open", QString(), QString()); }
    QString fileToSave(const QString &startingPath) override
    {
        return take<QString>("save", startingPath, QString());
    }
    bool overwriteOtherChange(const QString &path) override
    {
        return take<bool>("overwrite", path, false);
    }
    bool reloadOtherChange(const QString &path, bool unsavedText) override
    {
        return take<bool>("reload", path + (unsavedText ? "|unsaved" : ""), false);
    }
    bool saveAsUtf8(const QString &encoding, const QString &character, int line) override
    {
        return take<bool>("utf8", QStringList{encoding, character, QString::number(line)}.join('|'),
                          false);
    }
    Recovery::Answer recover(const Recovery::Found &found, bool changedOnDisk) override
    {
        const JournalBase &base = found.contents.base;
        return take<Recovery::Answer>("recover",
                                      (base.untitled ? QString("untitled.txt") : base.path) +
                                          (changedOnDisk ? "|changed" : ""),
                                      Recovery::Answer::OpenWithoutRecovering);
    }
    bool openAnyway(const QString &path, qint64 process) override
    {
        return take<bool>("openAnyway", path + "|" + QString::number(process), false);
    }
    std::optional<TextEncoding> encodingToReopen(const QByteArray &,
                                                 const TextEncoding &current) override
    {
        return take<std::optional<TextEncoding>>("reopenEncoding",
                                                 QString::fromLatin1(current.name), std::nullopt);
    }
    std::optional<SaveFormat> formatToSave(const TextEncoding &current,
                                           std::optional<LineEnd>) override
    {
        return take<std::optional<SaveFormat>>("saveFormat", QString::fromLatin1(current.name),
                                               std::nullopt);
    }
    void warn(const QString &text) override { take<bool>("warning", text, true); }

private:
    using Answer = std::variant<bool, QString, UnsavedChanges, Recovery::Answer,
                                std::optional<TextEncoding>, std::optional<SaveFormat>>;
    struct Step
    {
        QString kind;
        Answer answer;
    };

    ScriptedQuestions &step(const QString &kind, Answer answer)
    {
        steps.append({kind, std::move(answer)});
        return *this;
    }

    template <typename T>
    T take(const QString &kind, const QString &detail, T safeAnswer)
    {
        asked.append({kind, detail});
        if (next < steps.size() && steps.at(next).kind == kind) {
            const Answer answer = steps.at(next++).answer;
            return std::get<T>(answer);
        }
        ++unexpected;
        return safeAnswer;
    }

    QList<Step> steps;
    int next = 0;
};

// A controller with scripted questions, and what it said in the status bar.
struct ScriptedDocument
{
    ScriptedQuestions questions;
    DocumentController controller{&questions};
    QSignalSpy statusMessages{&controller, SIGNAL(statusMessage(QString, int))};
    QSignalSpy titles{&controller, SIGNAL(titleChanged(QString))};

    QTextDocument *text() const { return controller.textDocument(); }
    QString plainText() const { return controller.textDocument()->toPlainText(); }
    QString lastStatus() const
    {
        return statusMessages.isEmpty() ? QString() : statusMessages.last().at(0).toString();
    }
    // Types at the end of the text, as a user would: an edit the journal records.
    void typeAtEnd(const QString &typed)
    {
        QTextCursor cursor(controller.textDocument());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(typed);
    }
    // File > Open with `path` chosen and nothing else asked; false when anything else came.
    bool open(const QString &path)
    {
        questions.open(path);
        return controller.open() == DocumentController::Outcome::Done && questions.finished() &&
               questions.unexpected == 0;
    }
};

// What must survive a failed or cancelled transaction.
struct DocumentSnapshot
{
    QString text;
    QString path;
    QString title;
    bool modified;
    QString status;

    explicit DocumentSnapshot(const ScriptedDocument &document)
        : text(document.plainText()), path(document.controller.path()),
          title(document.controller.title()), modified(document.controller.isModified()),
          status(document.lastStatus())
    {
    }
    bool operator==(const DocumentSnapshot &other) const
    {
        return text == other.text && path == other.path && title == other.title &&
               modified == other.modified && status == other.status;
    }
};

// Runs a test class with its settings, home and journals in a fresh folder.
#define FOLIVANT_DOCUMENT_TEST_MAIN(TestClass)                                                     \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir home;                                                                        \
        qputenv("HOME", home.path().toLocal8Bit());                                                \
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());                       \
        qputenv("XDG_STATE_HOME", (home.path() + "/state").toLocal8Bit());                         \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        QGuiApplication application(argc, argv);                                                   \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
