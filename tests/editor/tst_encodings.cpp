// SPDX-License-Identifier: MIT
// Files in the encodings people still have: which encoding a file is read in, that it comes back
// byte for byte, with each line's own end, the bytes that do not decode kept, and the commands
// that choose an encoding. The files are read and written through the document's controller
// with scripted answers; what only the window does (kept bytes shown and copied, the edit area's
// line breaks, the encoding dialog) is looked at in a window of its own.
#include "editortest.h"
#include "encodingdetection.h"
#include "encodingdialog.h"
#include "lineendtable.h"
#include "scriptedquestions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <iconv.h>

namespace {

// Sample sentences in the languages of the encodings, written for these tests.
const struct
{
    const char *language;
    const char *text;
} samples[] = {
    {"ru", "Вчера вечером мы долго гуляли по старому парку "
           "у реки. Листья уже пожелтели, и под ногами громко "
           "шуршала сухая трава. Мой брат рассказывал о своей "
           "новой работе в библиотеке: он разбирает старые "
           "книги и составляет для них подробный каталог. "
           "По его словам, некоторые издания не открывали "
           "больше полувека. Когда стемнело, мы зашли в маленькое "
           "кафе, выпили горячего чая с лимоном и договорились "
           "встретиться снова в следующую субботу."},
    {"el", "Το καλοκαίρι περάσαμε δύο εβδομάδες σε ένα μικρό "
           "νησί των Κυκλάδων. Κάθε πρωί κολυμπούσαμε στην "
           "ήσυχη παραλία κοντά στο λιμάνι και μετά πίναμε "
           "καφέ στην πλατεία του χωριού. Οι ψαράδες επέστρεφαν "
           "νωρίς με τις βάρκες τους και πουλούσαν φρέσκα "
           "ψάρια στους ντόπιους. Το απόγευμα ανεβαίναμε "
           "στον λόφο για να δούμε το ηλιοβασίλεμα πάνω από "
           "τη θάλασσα. Άλλη μια φορά θα μείνουμε περισσότερες "
           "μέρες."},
    {"cs", "Minulý týden jsme s rodinou odjeli na chalupu do Krkonoš. Cesta vlakem trvala "
           "skoro pět hodin, ale děti se vůbec nenudily, protože celou dobu koukaly z okna "
           "na hory a lesy. V sobotu ráno jsme vyrazili na túru k prameni Labe. Počasí nám "
           "přálo, svítilo slunce a foukal jen slabý vítr. Večer jsme si u kamen uvařili "
           "bramboračku a hráli karty až do půlnoci. Příští rok se tam určitě vrátíme."},
    {"pl", "W zeszłą sobotę pojechaliśmy z przyjaciółmi nad jezioro niedaleko Olsztyna. "
           "Pogoda była piękna, więc od rana pływaliśmy kajakami i łowiliśmy ryby. Po "
           "południu rozpaliliśmy ognisko, upiekliśmy kiełbaski i długo rozmawialiśmy o "
           "wakacjach. Wieczorem nad wodą unosiła się gęsta mgła, a w oddali słychać było "
           "żaby. Wróciliśmy do domu zmęczeni, ale bardzo szczęśliwi, i już planujemy "
           "następny wyjazd."},
    {"ja",
     "昨日は朝から雨が降っていたので、一日中家で本を読んで過ごしました。"
     "読んだのは、古い港町を舞台にした短い小説です。主人公の若い女性は、"
     "亡くなった祖父が残した手紙を手がかりに、家族の知らない過去を少しずつ明らかにしていきます。"
     "静かな文章ですが、最後の場面では思わず涙が出ました。夕方には雨がやんだので、"
     "近所の公園まで散歩に行きました。空気が冷たくて、とても気持ちがよかったです。"
     "来週は友人と一緒に京都へ旅行する予定です。お寺や庭園を見学したり、"
     "おいしい和菓子を食べたりするのを楽しみにしています。天気予報によると、"
     "週末は晴れるそうです。駅の近くに新しい喫茶店ができたので、"
     "帰りに寄ってみるつもりです。店内は広くて明るく、窓から川が見えるそうです。"},
    {"zh_CN", "上个周末，我和几个老同学一起去郊外爬山。那天天气特别好，"
              "阳光明媚，山上的空气非常新鲜。我们一边走一边聊天，回忆起大学时代的许多趣事。"
              "中午我们在山顶的一家小饭馆吃了午饭，那里的家常菜做得很地道，"
              "价格也不贵。下午下山的时候，大家都觉得有点累，但是心情很愉快。"
              "回到城里以后，我们约好明年春天再一起出去旅行。最近工作比较忙，"
              "每天下班回家都已经很晚了，所以这样的休息机会显得格外珍贵。"
              "我希望以后能经常参加这样的活动，多锻炼身体，也多和朋友们联系。"
              "周末的时候，我还喜欢在家里看书、听音乐，或者给父母打电话，"
              "聊聊家里的事情。下个月我打算去南方出差，顺便看看在那里工作的表哥。"
              "他说那边的冬天一点也不冷，街上到处都是绿树和鲜花。"},
    {"zh_TW",
     "去年冬天，我和家人一起到台南旅行了三天。台南是一座歷史悠久的城市，"
     "街道兩旁有很多古老的廟宇和傳統的小吃店。我們每天早上都去市場吃牛肉湯和米糕，"
     "中午再找一家有名的餐廳嚐嚐當地的料理。晚上我們在老街散步，"
     "看見許多年輕人在那裡開了很有特色的咖啡館和書店。這次旅行讓我對台灣的文化有了更深的認識，"
     "也讓我更加珍惜和家人相處的時光。回家以後，我把照片整理好，"
     "寄給了住在國外的朋友。我覺得旅行最大的收穫，不是買了多少紀念品，"
     "而是和家人一起度過的每一個平凡的早晨。我們已經決定，明年夏天要去花蓮看海。"
     "希望到時候天氣晴朗，可以在海邊多走一走，也順便拜訪住在那裡的老同學。"},
    {"ko", "지난 주말에 친구들과 함께 부산에 다녀왔습니다. 서울에서 기차를 "
           "타고 세 시간 정도 걸렸는데, 창밖으로 보이는 가을 풍경이 정말 "
           "아름다웠습니다. 도착하자마자 바닷가에 가서 신선한 회를 먹고, "
           "오후에는 오래된 시장을 구경했습니다. 저녁에는 해변을 따라 "
           "천천히 걸으면서 많은 이야기를 나누었습니다. 밤바다의 불빛이 "
           "너무 예뻐서 사진을 많이 찍었습니다. 이번 여행은 짧았지만 "
           "오랫동안 기억에 남을 것 같습니다. 집에 돌아와서 친구들에게 "
           "사진을 보내 주었더니 모두 좋아했습니다. 다음에는 가족과 함께 "
           "다시 오고 싶습니다. 그때는 부모님을 모시고 맛있는 음식도 "
           "많이 먹을 생각입니다."},
    {"de", "Am vergangenen Wochenende haben wir einen Ausflug in den Schwarzwald gemacht. Schon "
           "früh am Morgen fuhren wir mit dem Zug nach Freiburg und wanderten von dort aus durch "
           "dichte Wälder bis zu einem kleinen Dorf. Unterwegs begegneten uns nur wenige Menschen, "
           "dafür aber viele Kühe auf den grünen Weiden. Mittags aßen wir in einem gemütlichen "
           "Gasthaus eine kräftige Suppe und ein großes Stück Kirschtorte. Müde, aber glücklich "
           "kehrten wir am späten Abend nach Hause zurück."},
    {"fr", "Le mois dernier, nous avons passé quelques jours en Bretagne, dans un petit village "
           "au bord de la mer. Chaque matin, nous allions à la boulangerie acheter du pain frais "
           "et des croissants encore chauds. L'après-midi, nous nous promenions le long des "
           "falaises en regardant les vagues se briser sur les rochers. Le soir, nous dînions "
           "dans une crêperie où le patron nous racontait de vieilles légendes bretonnes. "
           "Ce séjour était très reposant et nous espérons y retourner l'été prochain."},
};

QString sample(const char *language)
{
    for (const auto &entry : samples) {
        if (qstrcmp(entry.language, language) == 0)
            return QString::fromUtf8(entry.text);
    }
    qFatal("no sample %s", language);
}

// `text` in `encoding` by the C library's converter, which is not the one the editor uses.
QByteArray encoded(const QString &text, const char *encoding)
{
    const QByteArray in = text.toUtf8();
    iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == iconv_t(-1)) // NOLINT(performance-no-int-to-ptr): iconv's own failure value
        qFatal("no converter for %s", encoding);
    QByteArray out(in.size() * 4 + 16, '\0');
    char *inBytes = const_cast<char *>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char *outBytes = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    if (iconv(converter, &inBytes, &inLeft, &outBytes, &outLeft) == static_cast<size_t>(-1) ||
        iconv(converter, nullptr, nullptr, &outBytes, &outLeft) == static_cast<size_t>(-1))
        qFatal("%s cannot hold the text", encoding);
    iconv_close(converter);
    out.truncate(out.size() - static_cast<int>(outLeft));
    return out;
}

using Outcome = DocumentController::Outcome;
using SaveFormat = DocumentQuestions::SaveFormat;

QString encodingOf(const ScriptedDocument &document)
{
    return document.controller.document()->encoding().displayName();
}

QString lineEndsOf(const ScriptedDocument &document)
{
    return document.controller.document()->lineEndsName();
}

// File > Save, with nothing asked, leaving nothing unsaved.
bool save(ScriptedDocument &document)
{
    const auto asked = document.questions.asked.size();
    return document.controller.save() == Outcome::Done &&
           document.questions.asked.size() == asked && !document.controller.isModified();
}

// Puts `cursor` on `line` (from 1) at `column` (from 0), selecting from where it was when told.
void moveTo(QTextCursor &cursor, int line, int column,
            QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
{
    cursor.setPosition(cursor.document()->findBlockByNumber(line - 1).position() + column, mode);
}

void moveTo(QTextEdit *editor, int line, int column,
            QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
{
    QTextCursor cursor = editor->textCursor();
    moveTo(cursor, line, column, mode);
    editor->setTextCursor(cursor);
}

// Runs steps such as "at 2 0", "select 1 0 3 1", "key Return", "type xy", "paste x\ny" on the
// text, each as the edit area does it: a break and a paste by the line-end table, the other
// keys and typing by the cursor's own edits.
void edit(QTextDocument *text, const QStringList &steps)
{
    QTextCursor cursor(text);
    for (const QString &step : steps) {
        const QString argument = step.section(' ', 1);
        const QStringList numbers = argument.split(' ');
        if (step.startsWith("at ")) {
            moveTo(cursor, numbers.at(0).toInt(), numbers.at(1).toInt());
        } else if (step.startsWith("select ")) {
            moveTo(cursor, numbers.at(0).toInt(), numbers.at(1).toInt());
            moveTo(cursor, numbers.at(2).toInt(), numbers.at(3).toInt(), QTextCursor::KeepAnchor);
        } else if (step == "key Return") {
            LineEndTable::insertBreak(cursor);
        } else if (step == "key Backspace") {
            cursor.deletePreviousChar();
        } else if (step == "key Delete") {
            cursor.deleteChar();
        } else if (step.startsWith("type ")) {
            cursor.insertText(argument);
        } else if (step.startsWith("paste ")) {
            LineEndTable::insertText(cursor, QString(argument).replace("\\n", "\n"));
        } else {
            qFatal("no step %s", qPrintable(step));
        }
    }
}

// While it lives, a modal widget that comes up is closed unanswered and counted: the window's
// file side is driven here without questions, and one that came would otherwise wait for ever.
class ModalGuard
{
public:
    ModalGuard() { watch(); }
    int closed = 0;

private:
    void watch()
    {
        QTimer::singleShot(20, &context, [this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++closed;
                dialog->reject();
            }
            watch();
        });
    }
    QObject context;
};

// The window's document read from `path`, or saved, with nothing asked.
bool readInWindow(MainWindow &window, const QString &path)
{
    const ModalGuard guard;
    return window.documentController()->read(path) && guard.closed == 0 &&
           !window.isWindowModified();
}

bool saveFromWindow(MainWindow &window)
{
    const ModalGuard guard;
    return window.documentController()->save() == Outcome::Done && guard.closed == 0 &&
           !window.isWindowModified();
}

// What an encoding dialog showed, once a queued call has answered it.
struct DialogSeen
{
    bool accepted = false;
    QString title;
    QStringList shown;     // the encodings the filter leaves
    QString previewBefore; // the preview before the filter was typed
    QString preview;       // and after
    bool markEnabled = false;
    QString lineEndsBefore; // the line ends offered at first
};

// From the event loop, once the next encoding dialog is up: notes what it shows, types
// `filter`, checks the byte-order mark box as `mark` says (-1: leaves it), picks `lineEnds`
// (empty: leaves them) and accepts. Any other modal widget is rejected.
void answerEncodingDialog(DialogSeen &seen, const QString &filter, int mark = -1,
                          const QString &lineEnds = QString())
{
    QTimer::singleShot(0, qApp, [&seen, filter, mark, lineEnds] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto *dialog = qobject_cast<EncodingDialog *>(QApplication::activeModalWidget());
        auto *field = dialog ? dialog->findChild<QLineEdit *>("encodingFilter") : nullptr;
        auto *list = dialog ? dialog->findChild<QListWidget *>("encodingList") : nullptr;
        if (!field || !list) {
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        seen.title = dialog->windowTitle();
        auto *preview = dialog->findChild<QPlainTextEdit *>("encodingPreview");
        if (preview)
            seen.previewBefore = preview->toPlainText();
        QTest::keyClicks(field, filter);
        for (int row = 0; row < list->count(); ++row) {
            if (!list->item(row)->isHidden())
                seen.shown << list->item(row)->text();
        }
        if (preview)
            seen.preview = preview->toPlainText();
        if (auto *box = dialog->findChild<QCheckBox *>("byteOrderMark")) {
            seen.markEnabled = box->isEnabled();
            // Clicked as the user would: a box that is not enabled stays as it is.
            if (mark >= 0 && box->isChecked() != (mark == 1))
                box->click();
        }
        if (auto *box = dialog->findChild<QComboBox *>("lineEnds")) {
            seen.lineEndsBefore = box->currentText();
            if (!lineEnds.isEmpty())
                box->setCurrentIndex(box->findText(lineEnds));
        }
        seen.accepted = true;
        dialog->accept();
    });
}

} // namespace

class EncodingsTest : public QObject
{
    Q_OBJECT

private slots:
    void readAndGivenBack_data();
    void readAndGivenBack();
    void lineEndsUnderEdits_data();
    void lineEndsUnderEdits();
    void editAreaBreaksGetTheUsualEnd();
    void keptBytes_data();
    void keptBytes();
    void keptBytesEditedAroundCopiedAndDeleted();
    void everyEncodingGivesBackItsBytes_data();
    void everyEncodingGivesBackItsBytes();
    void keptBytesInAnotherEncoding();
    void characterTheEncodingCannotHold_data();
    void characterTheEncodingCannotHold();
    void reopenWithEncoding();
    void reopenAsksAboutUnsavedText();
    void stateKeepingEncodingThatDoesNotDecodeIsRefused();
    void saveWithEncoding();
    void reopenDialogPreviewsTheChoice();
    void saveDialogGivesTheFormat_data();
    void saveDialogGivesTheFormat();
};

void EncodingsTest::readAndGivenBack_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("encoding"); // the C library's name
    QTest::addColumn<QByteArray>("mark");     // bytes before the text
    QTest::addColumn<QStringList>("shown");   // the encodings that cannot be told from it

    const struct
    {
        const char *row;
        const char *language;
        const char *encoding;
        QByteArray mark;
        QStringList shown;
    } rows[] = {
        {"Russian, Windows-1251", "ru", "WINDOWS-1251", {}, {"Windows-1251"}},
        {"Russian, KOI8-R", "ru", "KOI8-R", {}, {"KOI8-R"}},
        {"Greek, ISO-8859-7", "el", "ISO-8859-7", {}, {"ISO-8859-7"}},
        {"Czech, Windows-1250", "cs", "WINDOWS-1250", {}, {"Windows-1250"}},
        {"Japanese, Shift_JIS", "ja", "SHIFT_JIS", {}, {"Shift_JIS"}},
        {"Japanese, EUC-JP", "ja", "EUC-JP", {}, {"EUC-JP"}},
        {"Chinese, GB2312", "zh_CN", "GB2312", {}, {"GB18030", "GBK"}},
        {"Chinese, Big5", "zh_TW", "BIG5", {}, {"Big5"}},
        {"Korean, EUC-KR", "ko", "EUC-KR", {}, {"EUC-KR", "Windows-949"}},
        {"German, Windows-1252", "de", "WINDOWS-1252", {}, {"Windows-1252", "ISO-8859-1"}},
        {"French, ISO-8859-1", "fr", "ISO-8859-1", {}, {"Windows-1252", "ISO-8859-1"}},
        {"French, UTF-8", "fr", "UTF-8", {}, {"UTF-8"}},
        {"French, UTF-8 with a mark", "fr", "UTF-8", "\xef\xbb\xbf", {"UTF-8 BOM"}},
        {"German, UTF-16 LE with a mark", "de", "UTF-16LE", "\xff\xfe", {"UTF-16 LE BOM"}},
        {"German, UTF-16 LE", "de", "UTF-16LE", {}, {"UTF-16 LE"}},
        {"Russian, UTF-16 BE", "ru", "UTF-16BE", {}, {"UTF-16 BE"}},
        {"Russian, UTF-16 BE with a mark", "ru", "UTF-16BE", "\xfe\xff", {"UTF-16 BE BOM"}},
        {"Greek, UTF-32 LE with a mark",
         "el",
         "UTF-32LE",
         QByteArray("\xff\xfe\0\0", 4),
         {"UTF-32 LE BOM"}},
        {"Korean, UTF-32 BE", "ko", "UTF-32BE", {}, {"UTF-32 BE"}},
    };
    for (const auto &row : rows)
        QTest::newRow(row.row) << row.language << QByteArray(row.encoding) << row.mark << row.shown;
}

// Each file is read as the text it holds, comes back byte for byte when saved untouched, and
// with exactly the bytes of an edit added when one is made.
void EncodingsTest::readAndGivenBack()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, mark);
    QFETCH(QStringList, shown);
    const QString text = sample(qPrintable(language)) + "\n" + sample(qPrintable(language));
    const QByteArray bytes = mark + encoded(text + "\n", encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);

    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(document.plainText(), text + "\n");
    QVERIFY2(shown.contains(encodingOf(document)), qPrintable(encodingOf(document)));
    QCOMPARE(lineEndsOf(document), QString("LF"));
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);

    edit(document.text(), {"at 2 0", "type (1) "});
    QVERIFY(save(document));
    const QByteArray firstLine = mark + encoded(sample(qPrintable(language)) + "\n", encoding);
    QCOMPARE(readBytes(path), firstLine + encoded("(1) ", encoding) + bytes.mid(firstLine.size()));
}

void EncodingsTest::lineEndsUnderEdits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("edited");
    QTest::addColumn<QString>("shown");

    // Mostly CR LF: a break typed or pasted gets CR LF.
    const QByteArray mixed("a\r\nb\nc\rd\r\n");
    QTest::newRow("Return at a line's end") << mixed << QStringList{"at 2 1", "key Return"}
                                            << QByteArray("a\r\nb\r\n\nc\rd\r\n") << "Mixed";
    QTest::newRow("Return at a line's start") << mixed << QStringList{"at 3 0", "key Return"}
                                              << QByteArray("a\r\nb\n\r\nc\rd\r\n") << "Mixed";
    QTest::newRow("Backspace joins, keeping the second line's end")
        << mixed << QStringList{"at 3 0", "key Backspace"} << QByteArray("a\r\nbc\rd\r\n")
        << "Mixed";
    QTest::newRow("Delete joins, keeping the second line's end")
        << mixed << QStringList{"at 2 1", "key Delete"} << QByteArray("a\r\nbc\rd\r\n") << "Mixed";
    QTest::newRow("Delete on an empty line")
        << QByteArray("a\r\n\nb\rc\r\n") << QStringList{"at 2 0", "key Delete"}
        << QByteArray("a\r\nb\rc\r\n") << "Mixed";
    QTest::newRow("Backspace on an empty line")
        << QByteArray("a\r\n\nb\rc\r\n") << QStringList{"at 2 0", "key Backspace"}
        << QByteArray("a\nb\rc\r\n") << "Mixed";
    QTest::newRow("typed over lines")
        << mixed << QStringList{"select 1 0 3 1", "type x"} << QByteArray("x\rd\r\n") << "Mixed";
    QTest::newRow("lines pasted") << mixed << QStringList{"at 2 0", "paste p\\nq\\n"}
                                  << QByteArray("a\r\np\r\nq\r\nb\nc\rd\r\n") << "Mixed";
    QTest::newRow("the only other end removed")
        << QByteArray("a\r\nb\nc\r\n") << QStringList{"at 2 1", "key Delete"}
        << QByteArray("a\r\nbc\r\n") << "CR LF";
}

// Each line keeps its end while its break is not edited; undo gives back every end it took,
// and redo takes it again.
void EncodingsTest::lineEndsUnderEdits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, edited);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(lineEndsOf(document), QString("Mixed"));
    edit(document.text(), steps);
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), edited);
    QCOMPARE(lineEndsOf(document), shown);

    QTextDocument *text = document.text();
    while (text->isUndoAvailable())
        text->undo();
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);
    while (text->isRedoAvailable())
        text->redo();
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), edited);
}

// In the window, the Return key and a paste break lines as the line-end table does: with the
// document's usual end, next to lines that keep their own.
void EncodingsTest::editAreaBreaksGetTheUsualEnd()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "a\r\nb\nc\rd\r\n");
    MainWindow window;
    QVERIFY(readInWindow(window, path));
    QTextEdit *editor = editorOf(window);
    moveTo(editor, 2, 1);
    QTest::keyClick(editor, Qt::Key_Return);
    moveTo(editor, 1, 0);
    QApplication::clipboard()->setText("p\nq\n");
    editor->paste();
    QVERIFY(saveFromWindow(window));
    QCOMPARE(readBytes(path), QByteArray("p\r\nq\r\na\r\nb\r\n\nc\rd\r\n"));
    editor->undo();
    editor->undo();
    QVERIFY(saveFromWindow(window));
    QCOMPARE(readBytes(path), QByteArray("a\r\nb\nc\rd\r\n"));
}

void EncodingsTest::keptBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("kept");

    QTest::newRow("UTF-8 with stray bytes")
        << QByteArray("Gr\xc3\xbc\xc3\x9f"
                      "e aus K\xc3\xb6ln, sch\xc3\xb6ne Tage, s\xc3\xbc\xc3\x9f"
                      "e Tr\xc3\xa4ume, sp\xc3\xa4t! \xff\n\xfe\n")
        << "UTF-8" << 2;
    QTest::newRow("UTF-8 cut off in a character")
        << QByteArray("\xc3\xa9t\xc3\xa9 \xc3\xa0 la plage, caf\xc3\xa9 \xc3") << "UTF-8" << 1;
    QTest::newRow("the document's own breaks") << QByteArray("a\xe2\x80\xa9"
                                                             "b\xef\xb7\x90"
                                                             "c\xef\xb7\x91\n")
                                               << "UTF-8" << 9;
    QTest::newRow("unused bytes of Windows-1252")
        << QByteArray("caf\xe9 \x81\x8d\x8f\x90\x9d cr\xe8me\n") << "Windows-1252" << 5;
    QTest::newRow("UTF-16 with a lone surrogate") << QByteArray("\xff\xfe"
                                                                "a\0\x00\xd8"
                                                                "b\0\n\0",
                                                                10)
                                                  << "UTF-16 LE BOM" << 2;
    QTest::newRow("UTF-16 with an odd byte at the end")
        << QByteArray("\xfe\xff\0a\0\n\0", 7) << "UTF-16 BE BOM" << 1;
    QTest::newRow("NUL bytes") << QByteArray("a\0b\n\0", 5) << "UTF-8" << 0;
    QTest::newRow("a mark, a break and a stray byte")
        << QByteArray("\xef\xbb\xbf\xe2\x80\xa9\xff") << "UTF-8 BOM" << 4;
    QTest::newRow("UTF-16, a break and an odd byte")
        << QByteArray("\xff\xfe\x29\x20\x41\x00\x41") << "UTF-16 LE BOM" << 3;
    QTest::newRow("UTF-16 without a mark, an odd byte at the end")
        << QByteArray("H\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d\0\n\0!", 25) << "UTF-16 LE" << 1;
}

// Bytes that do not decode are kept, counted in the status bar, and written back.
void EncodingsTest::keptBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(int, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(encodingOf(document), encoding);
    if (kept > 0)
        QCOMPARE(
            document.lastStatus(),
            QString("%1 bytes are not valid %2 and are kept as they are").arg(kept).arg(encoding));
    else
        QCOMPARE(document.lastStatus(), QString("File loaded"));
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);
}

// In the window a kept byte is marked and told, and copied within the window it stays a byte.
void EncodingsTest::keptBytesEditedAroundCopiedAndDeleted()
{
    const QByteArray bytes("Gr\xc3\xbc\xc3\x9f"
                           "e, sch\xc3\xb6ne T\xc3\xa4ge \xff!\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    MainWindow window;
    QVERIFY(readInWindow(window, path));
    QTextEdit *editor = editorOf(window);
    const auto at = static_cast<int>(editor->toPlainText().indexOf(QChar(0xdcff)));
    QVERIFY(at > 0);

    // Shown in the warning colour, and told when the cursor is on it.
    const auto marked = [editor, at] {
        bool found = false;
        for (const QTextLayout::FormatRange &range :
             editor->document()->firstBlock().layout()->formats())
            found |= range.start <= at && at < range.start + range.length &&
                     range.format.foreground().color() == QColor(0xc0, 0, 0);
        return found;
    };
    QTRY_VERIFY(marked());
    moveTo(editor, 1, at);
    QCOMPARE(window.statusBar()->currentMessage(),
             QString("Byte 0xFF, not valid UTF-8 text, kept as it is"));

    // Edited around.
    moveTo(editor, 1, 0);
    QTest::keyClicks(editor, ">");
    moveTo(editor, 1, at + 2);
    QTest::keyClicks(editor, "<");
    QVERIFY(saveFromWindow(window));
    QCOMPARE(readBytes(path), ">" + bytes.left(bytes.indexOf('\xff') + 1) + "<" +
                                  bytes.mid(bytes.indexOf('\xff') + 1));

    // Another program gets U+FFFD; a paste from this window gives back the byte.
    moveTo(editor, 1, at + 1);
    moveTo(editor, 1, at + 2, QTextCursor::KeepAnchor);
    editor->copy();
    QCOMPARE(QApplication::clipboard()->text(), QString(QChar(QChar::ReplacementCharacter)));
    editor->moveCursor(QTextCursor::End);
    editor->paste();
    QVERIFY(saveFromWindow(window));
    QVERIFY(readBytes(path).endsWith("!\n\xff"));

    // Text from another program never makes a kept byte.
    QApplication::clipboard()->setText(QString(QChar(0xdcfe)));
    editor->paste();
    QVERIFY(saveFromWindow(window));
    QVERIFY(readBytes(path).endsWith("!\n\xff\xef\xbf\xbd"));

    // Deleted.
    moveTo(editor, 1, 0);
    moveTo(editor, 2, 2, QTextCursor::KeepAnchor);
    QTest::keyClick(editor, Qt::Key_Delete);
    QVERIFY(saveFromWindow(window));
    QCOMPARE(readBytes(path), QByteArray());
}

void EncodingsTest::everyEncodingGivesBackItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding");
    // Characters that the converter maps one way only, next to bytes that do not decode.
    QTest::newRow("Shift_JIS, one-way and a lead byte alone")
        << QByteArray("\xed\x41\x9b") << QByteArray("Shift_JIS");
    QTest::newRow("Shift_JIS, NEC row 13 and a stray byte")
        << QByteArray("x \x87\x90 y\x80") << QByteArray("Shift_JIS");
    QTest::newRow("Big5, one-way and a bad trail byte")
        << QByteArray("\xa2\xce\xdc") << QByteArray("Big5");
    QTest::newRow("Big5, box drawing cut off") << QByteArray("\xa2\xa4\x81") << QByteArray("Big5");
    QTest::newRow("EUC-JP, one-way and a cut-off kana")
        << QByteArray("\xad\xf0\x8e") << QByteArray("EUC-JP");
    QTest::newRow("UTF-8, a frame mark and a stray byte") << QByteArray("a\xef\xb7\x90"
                                                                        "b\xc0\n")
                                                          << QByteArray("UTF-8");
    QTest::newRow("ISO-2022-JP") << encoded(sample("ja") + "\n", "ISO-2022-JP")
                                 << QByteArray("ISO-2022-JP");
}

// Whatever the encoding named, the bytes decode to a text that gives them back exactly.
void EncodingsTest::everyEncodingGivesBackItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    const ChosenEncoding named = decodeWith(bytes, encoding);
    QVERIFY2(named.decoded.decoded, qPrintable(named.decoded.problem));
    QCOMPARE(encodeText(named.decoded.text, encoding).bytes, bytes);
    const ChosenEncoding chosen = chooseEncoding(bytes);
    QVERIFY2(chosen.decoded.decoded, qPrintable(chosen.decoded.problem));
    const QByteArray mark =
        chosen.encoding.byteOrderMark ? byteOrderMarkOf(chosen.encoding.name) : QByteArray();
    QCOMPARE(mark + encodeText(chosen.decoded.text, chosen.encoding.name).bytes, bytes);
    if (encoding.startsWith("ISO-2022"))
        QCOMPARE(chosen.encoding.name, encoding);
}

// Bytes kept from a UTF-8 file are not UTF-16: saving in it asks, and UTF-8 keeps them.
void EncodingsTest::keptBytesInAnotherEncoding()
{
    const QByteArray bytes("Gr\xc3\xbc\xc3\x9f"
                           "e, sch\xc3\xb6ne T\xc3\xa4ge \xff!\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    const QString copy = dir.filePath("b.txt");
    document.questions.saveWith(SaveFormat{TextEncoding{"UTF-16LE", false}, LineEnd::LineFeed})
        .saveTo(copy)
        .saveAsUtf8(true);
    QCOMPARE(document.controller.saveWithEncoding(), Outcome::Done);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.asked.last().kind, QString("utf8"));
    QCOMPARE(document.questions.asked.last().detail, QString("UTF-16 LE|the byte 0xFF|1"));
    QCOMPARE(readBytes(copy), bytes);
    QCOMPARE(encodingOf(document), QString("UTF-8"));
    QCOMPARE(document.controller.path(), copy);
}

void EncodingsTest::characterTheEncodingCannotHold_data()
{
    QTest::addColumn<bool>("asUtf8");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Save as UTF-8") << true;
}

// Nothing is written with a substitute: the question comes first, and Cancel writes nothing.
// The question's box is looked at with the other disk questions, in tst_diskchange.
void EncodingsTest::characterTheEncodingCannotHold()
{
    QFETCH(bool, asUtf8);
    const QString text = sample("ru");
    const QByteArray bytes = encoded(text + "\n", "WINDOWS-1251");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(encodingOf(document), QString("Windows-1251"));
    edit(document.text(), {"at 2 0", QString::fromUtf8("type abc\xce\xbb")});

    document.questions.saveAsUtf8(asUtf8);
    const DocumentSnapshot before(document);
    const Outcome outcome = document.controller.save();
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.kinds(), (QStringList{"open", "utf8"}));
    QCOMPARE(document.questions.asked.last().detail, QString::fromUtf8("Windows-1251|\xce\xbb|2"));
    if (asUtf8) {
        QCOMPARE(outcome, Outcome::Done);
        QCOMPARE(readBytes(path), (text + "\nabc" + QString::fromUtf8("\xce\xbb")).toUtf8());
        QCOMPARE(encodingOf(document), QString("UTF-8"));
        QVERIFY(!document.controller.isModified());
    } else {
        // Declined: the save is cancelled, not failed.
        QCOMPARE(outcome, Outcome::Cancelled);
        QCOMPARE(readBytes(path), bytes);
        QCOMPARE(encodingOf(document), QString("Windows-1251"));
        QVERIFY(DocumentSnapshot(document) == before);
        QVERIFY(document.controller.isModified());
    }
}

// Whatever the file was taken for, the user's choice reads it again.
void EncodingsTest::reopenWithEncoding()
{
    const QString text = sample("pl");
    const QByteArray bytes = encoded(text + "\n", "ISO-8859-2");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    const QString taken = QString::fromLatin1(document.controller.document()->encoding().name);
    document.questions.reopenIn(TextEncoding{"ISO-8859-2", false});
    QCOMPARE(document.controller.reopenWithEncoding(), Outcome::Done);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.kinds(), (QStringList{"open", "reopenEncoding"}));
    QCOMPARE(document.questions.asked.last().detail, taken);
    QCOMPARE(document.plainText(), text + "\n");
    QCOMPARE(encodingOf(document), QString("ISO-8859-2"));
    QVERIFY(!document.controller.isModified());
    QCOMPARE(document.lastStatus(), QString("File loaded"));
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);
}

// Unsaved text is asked about first, as before Open; Cancel leaves it as it is.
void EncodingsTest::reopenAsksAboutUnsavedText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "caf\xe9\n");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    edit(document.text(), {"type x"});
    document.questions.unsaved(DocumentQuestions::UnsavedChanges::Cancel);
    const DocumentSnapshot before(document);
    QCOMPARE(document.controller.reopenWithEncoding(), Outcome::Cancelled);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.kinds(), (QStringList{"open", "unsaved"}));
    QVERIFY(DocumentSnapshot(document) == before);
    QCOMPARE(document.plainText(), QString::fromUtf8("xcafé\n"));
}

// No byte of ISO-2022-JP stands for itself: such a file decodes cleanly or is refused.
void EncodingsTest::stateKeepingEncodingThatDoesNotDecodeIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    const QByteArray clean = encoded(sample("ja") + "\n", "ISO-2022-JP");
    writeBytes(path, clean);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    document.questions.reopenIn(TextEncoding{"ISO-2022-JP", false});
    QCOMPARE(document.controller.reopenWithEncoding(), Outcome::Done);
    QCOMPARE(document.plainText(), sample("ja") + "\n");
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), clean);

    writeBytes(path, "\x1b$B\xff\xfe\x1b(B\n");
    document.questions.reopenIn(TextEncoding{"ISO-2022-JP", false}).warning();
    const DocumentSnapshot before(document);
    QCOMPARE(document.controller.reopenWithEncoding(), Outcome::Failed);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(
        document.questions.warnings(),
        QStringList{"Cannot read file " + path + ":\nThe file is not valid ISO-2022-JP text."});
    QVERIFY(DocumentSnapshot(document) == before);
    QCOMPARE(encodingOf(document), QString("ISO-2022-JP"));
}

void EncodingsTest::saveWithEncoding()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "a\nb\r\n");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    const QString copy = dir.filePath("b.txt");
    ScriptedQuestions &questions = document.questions;
    questions.saveWith(SaveFormat{TextEncoding{"UTF-16LE", true}, LineEnd::CarriageReturnLineFeed})
        .saveTo(copy);
    QCOMPARE(document.controller.saveWithEncoding(), Outcome::Done);
    QVERIFY(questions.finished());
    QCOMPARE(questions.unexpected, 0);
    QCOMPARE(questions.kinds(), (QStringList{"open", "saveFormat", "save"}));
    QCOMPARE(questions.asked.at(1).detail, QString("UTF-8"));
    QCOMPARE(questions.asked.at(2).detail, path); // the chooser starts at the file
    QCOMPARE(readBytes(copy), QByteArray("\xff\xfe"
                                         "a\0\r\0\n\0b\0\r\0\n\0",
                                         14));
    QCOMPARE(readBytes(path), QByteArray("a\nb\r\n"));
    QCOMPARE(encodingOf(document), QString("UTF-16 LE BOM"));
    QCOMPARE(lineEndsOf(document), QString("CR LF"));
    QCOMPARE(document.controller.title(), QString("b.txt[*] - Folivant"));

    // The document goes on in what it was saved with.
    edit(document.text(), {"at 3 0", "type c", "key Return"});
    QVERIFY(save(document));
    QCOMPARE(readBytes(copy), QByteArray("\xff\xfe"
                                         "a\0\r\0\n\0b\0\r\0\n\0c\0\r\0\n\0",
                                         20));

    // Each line's own end, when asked.
    const QString third = dir.filePath("c.txt");
    writeBytes(path, "a\nb\r\n");
    QVERIFY(document.open(path));
    questions.saveWith(SaveFormat{TextEncoding{"windows-1252", false}, std::nullopt}).saveTo(third);
    QCOMPARE(document.controller.saveWithEncoding(), Outcome::Done);
    QVERIFY(questions.finished());
    QCOMPARE(questions.unexpected, 0);
    QCOMPARE(readBytes(third), QByteArray("a\nb\r\n"));
    QCOMPARE(lineEndsOf(document), QString("Mixed"));
    QCOMPARE(encodingOf(document), QString("Windows-1252"));
}

// The dialog previews the file in the encoding the filter leaves chosen, and gives that one.
void EncodingsTest::reopenDialogPreviewsTheChoice()
{
    const QString text = sample("pl");
    const QByteArray bytes = encoded(text + "\n", "ISO-8859-2");
    const TextEncoding taken = chooseEncoding(bytes).encoding;
    QWidget parent;
    DialogSeen seen;
    answerEncodingDialog(seen, "8859-2");
    const std::optional<TextEncoding> chosen =
        EncodingDialog::askForReopening(&parent, bytes, taken);
    QVERIFY(seen.accepted);
    QCOMPARE(seen.title, QString("Reopen with Encoding"));
    // Taken for another encoding, the file reads otherwise until the right one is chosen.
    QVERIFY2(taken.name != "ISO-8859-2", taken.name.constData());
    QCOMPARE(seen.previewBefore, decodeWith(bytes, taken.name).decoded.text);
    QVERIFY(seen.previewBefore != seen.preview);
    QCOMPARE(seen.shown, QStringList{"ISO-8859-2"});
    QCOMPARE(seen.preview, text + "\n");
    QVERIFY(chosen.has_value());
    QCOMPARE(chosen->name, QByteArray("ISO-8859-2"));
}

void EncodingsTest::saveDialogGivesTheFormat_data()
{
    QTest::addColumn<QByteArray>("current"); // the document's encoding
    QTest::addColumn<bool>("currentMark");
    QTest::addColumn<int>("currentEnd"); // a LineEnd, or -1 where the lines differ
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("mark");         // checked (1), cleared (0) or left (-1)
    QTest::addColumn<QString>("lineEnds"); // picked; empty: left
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("markEnabled");
    QTest::addColumn<QString>("lineEndsBefore");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("withMark");
    QTest::addColumn<int>("lineEnd");

    const int lf = int(LineEnd::LineFeed);
    const int crlf = int(LineEnd::CarriageReturnLineFeed);
    const QString own = "As each line has it";
    QTest::newRow("UTF-16 LE with a mark and CR LF")
        << QByteArray("UTF-8") << false << -1 << "16 LE" << 1 << "CR LF" << QStringList{"UTF-16 LE"}
        << true << own << QByteArray("UTF-16LE") << true << crlf;
    QTest::newRow("Windows-1252, each line's own end")
        << QByteArray("UTF-8") << false << -1 << "Windows-1252" << -1 << ""
        << QStringList{"Windows-1252"} << false << own << QByteArray("windows-1252") << false << -1;
    QTest::newRow("UTF-16 LE, the document's one end kept")
        << QByteArray("UTF-8") << false << lf << "16 LE" << -1 << "" << QStringList{"UTF-16 LE"}
        << true << "LF" << QByteArray("UTF-16LE") << false << lf;
    QTest::newRow("no mark where none can be")
        << QByteArray("UTF-8") << false << crlf << "8859-2" << 1 << "" << QStringList{"ISO-8859-2"}
        << false << "CR LF" << QByteArray("ISO-8859-2") << false << crlf;
    QTest::newRow("the mark dropped for an encoding without one")
        << QByteArray("UTF-16LE") << true << lf << "8859-2" << -1 << "" << QStringList{"ISO-8859-2"}
        << false << "LF" << QByteArray("ISO-8859-2") << false << lf;
    QStringList all;
    for (const OfferedEncoding &offered : offeredEncodings())
        all << offered.displayName;
    QTest::newRow("the document's own encoding and mark, nothing filtered")
        << QByteArray("UTF-16LE") << true << lf << "" << -1 << "" << all << true << "LF"
        << QByteArray("UTF-16LE") << true << lf;
}

void EncodingsTest::saveDialogGivesTheFormat()
{
    QFETCH(QByteArray, current);
    QFETCH(bool, currentMark);
    QFETCH(int, currentEnd);
    QFETCH(QString, filter);
    QFETCH(int, mark);
    QFETCH(QString, lineEnds);
    QFETCH(QStringList, shown);
    QFETCH(bool, markEnabled);
    QFETCH(QString, lineEndsBefore);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, withMark);
    QFETCH(int, lineEnd);
    const auto endOf = [](int end) {
        return end < 0 ? std::nullopt : std::optional<LineEnd>(static_cast<LineEnd>(end));
    };
    QWidget parent;
    DialogSeen seen;
    answerEncodingDialog(seen, filter, mark, lineEnds);
    const std::optional<SaveFormat> format = EncodingDialog::askForSaving(
        &parent, TextEncoding{current, currentMark}, endOf(currentEnd));
    QVERIFY(seen.accepted);
    QCOMPARE(seen.title, QString("Save with Encoding"));
    QCOMPARE(seen.shown, shown);
    QCOMPARE(seen.markEnabled, markEnabled);
    QCOMPARE(seen.lineEndsBefore, lineEndsBefore);
    QVERIFY(format.has_value());
    QCOMPARE(format->encoding.name, encoding);
    QCOMPARE(format->encoding.byteOrderMark, withMark);
    QVERIFY(format->lineEnd == endOf(lineEnd));
}

FOLIVANT_TEST_MAIN(EncodingsTest)
#include "tst_encodings.moc"
