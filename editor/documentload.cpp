// SPDX-License-Identifier: MIT
// The document's read: a small file read at once; a large one shown by its first screen while
// the rest is read and decoded on a thread of its own, the edit area taking nothing until the
// document is whole. Its journal starts once it is, and then the saves and other commands on
// the whole text that were asked for meanwhile run.
#include "documentcontroller.h"
#include "documentfiles.h"
#include "documentjournal.h"
#include "documentquestions.h"
#include "filenames.h"
#include "progressiveload.h"
#include "statusmessages.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTextDocument>
#include <utility>

namespace {

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

// A warning about the file's own bytes stays longer than a confirmation.
const int warningMessageTimeout = 10000;

// The wait cursor over the whole program while a file's bytes are converted or moved.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

bool DocumentController::read(const QString &path, const QByteArray &encodingName)
{
    return readFile(path, encodingName) == Outcome::Done;
}

// The file's text replaces the document's only once it is read whole; a file that an interrupted
// save left torn opens as it is, with a warning. A file refused before its first byte is read
// leaves the document as it was.
DocumentController::Outcome DocumentController::readFile(const QString &path,
                                                         const QByteArray &encodingName)
{
    cancelLoad();
    waitForSave();
    if (nameLostInDecoding(path)) {
        questions->warn(undecodableNameMessage(path));
        return Outcome::Failed;
    }
    Document::Prepared prepared = Document::open(path);
    const bool progressive = prepared.read.problem.isEmpty() &&
                             Document::sizeOf(prepared) >= ProgressiveLoad::progressiveSize;
    if (progressive) {
        if (!loadProgressively(path, prepared, encodingName)) {
            // Given up as the program quits, when no cancel has dropped them already.
            dropWaitingCommands();
            return Outcome::Cancelled;
        }
    } else {
        const WaitCursor waiting;
        Document::prepare(prepared, encodingName);
    }
    Document::Read outcome;
    {
        const WaitCursor waiting;
        const DocumentJournal::Paused paused(documentJournal);
        outcome = fileSide->take(prepared);
    }
    // What runs from here on works on the whole text; what waited for it runs at the end.
    std::vector<WaitingCommand> waited = endLoadWait();
    if (progressive)
        emit loadProgress(QString());
    if (!outcome.problem.isEmpty()) {
        // The first screen shown is not the file's text: nothing of it is left, nor saved.
        if (progressive)
            becomeUntitled();
        for (const WaitingCommand &command : waited)
            if (command.drop)
                command.drop();
        questions->warn(
            Text::tr("Cannot read file %1:\n%2.").arg(shownPath(path), outcome.problem));
        return Outcome::Failed;
    }
    emit textReplaced(outcome.keptBytes > 0);
    setPath(path);
    if (!outcome.encodingSure)
        emit encodingGuessed(outcome.encoding.name, outcome.otherEncodings);
    startJournal(path, &outcome, nullptr);
    const QString removed = removedLeftoversText(removeLeftoversOf(path));
    if (outcome.keptBytes > 0)
        emit statusMessage(Text::tr("%n bytes are not valid %1 and are kept as they are", "",
                                    static_cast<int>(outcome.keptBytes))
                                   .arg(fileSide->encoding().displayName()) +
                               removed,
                           warningMessageTimeout);
    else
        emit statusMessage(Text::tr("File loaded") + removed, statusMessageTimeout());
    if (!outcome.keptOldContents.isEmpty())
        questions->warn(
            Text::tr("The file %1 is open as it is:\nan interrupted save left its old "
                     "contents in '%2'.")
                .arg(shownPath(path), shownPath(QFile::decodeName(outcome.keptOldContents))));
    for (const WaitingCommand &command : waited)
        command.run();
    return Outcome::Done;
}

// The window shows the file's name and first lines at once; the document is tied to no file
// until it is whole, so that nothing reads, reloads or watches what is not all there. The whole
// is read from the start: the first screen is read and shown meanwhile.
bool DocumentController::loadProgressively(const QString &path, Document::Prepared &prepared,
                                           const QByteArray &encodingName)
{
    loadingName = shownPath(shortFileName(path));
    loadingWhole = true;
    const DocumentJournal::Paused paused(documentJournal);
    return loader->run(prepared, encodingName, [this, &path, &encodingName] {
        fileSide->clear();
        fileSide->showFirstScreen(ProgressiveLoad::firstScreen(path, encodingName));
        emit textReplaced(false);
        setPath(QString());
        emit titleChanged(
            Text::tr("%1[*] - %2").arg(shownPath(shortFileName(path)), Text::tr("Folivant")));
    });
}

void DocumentController::showLoadProgress(int percent)
{
    loadPercent = percent;
    const QString progress =
        Text::tr("Loading %1\u2026 %2%").arg(loadingName, QString::number(percent));
    // The command asked for last is what the user looks for.
    emit loadProgress(waitingCommands.empty() ? progress
                                              : Text::tr("%1 (%2 once the file is read)")
                                                    .arg(progress, waitingCommands.back().waiting));
}

// Until the load ends, the document is tied to no file and its text is not the file's: nothing
// but a cancel (or what cancels, such as New) acts on it meanwhile.
void DocumentController::cancelLoad()
{
    if (!loadingWhole)
        return;
    loader->cancel();
    emit loadProgress(QString());
    becomeUntitled();
    emit statusMessage(Text::tr("Loading %1 cancelled").arg(loadingName), statusMessageTimeout());
    dropWaitingCommands();
}

bool DocumentController::whenWhole(QObject *receiver, const char *slot, const QString &waiting)
{
    WaitingCommand command;
    command.receiver = receiver;
    command.slot = slot;
    command.waiting = waiting;
    const QByteArray member = command.slot;
    command.run = [receiver = command.receiver, member] {
        if (receiver)
            QMetaObject::invokeMethod(receiver, member.constData(), Qt::DirectConnection);
    };
    return waitForWholeText(std::move(command));
}

bool DocumentController::saveWaits(Transaction transaction)
{
    WaitingCommand command;
    command.receiver = this;
    command.slot = QByteArray::number(static_cast<int>(transaction));
    command.waiting = Text::tr("saving");
    command.run = [this, transaction] {
        if (transaction == Transaction::SaveAs)
            saveAs();
        else if (transaction == Transaction::SaveWithEncoding)
            saveWithEncoding();
        else
            save();
    };
    command.drop = [this, transaction] { finish(transaction, Outcome::Cancelled); };
    return waitForWholeText(std::move(command));
}

bool DocumentController::waitForWholeText(WaitingCommand command)
{
    if (!loadingWhole)
        return false;
    for (const WaitingCommand &waiting : waitingCommands)
        if (waiting.receiver == command.receiver && waiting.slot == command.slot)
            return true;
    waitingCommands.push_back(std::move(command));
    showLoadProgress(loadPercent);
    return true;
}

std::vector<DocumentController::WaitingCommand> DocumentController::endLoadWait()
{
    loadingWhole = false;
    return std::exchange(waitingCommands, {});
}

void DocumentController::dropWaitingCommands()
{
    for (const WaitingCommand &command : endLoadWait())
        if (command.drop)
            command.drop();
}

void DocumentController::becomeUntitled()
{
    replaceWithEmpty();
    setPath(QString());
    startJournal(QString(), nullptr, nullptr);
}
