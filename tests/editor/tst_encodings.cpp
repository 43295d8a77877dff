// SPDX-License-Identifier: MIT
// Files in the encodings people still have: which encoding a file is read in, that it comes back
// byte for byte, with each line's own end, the bytes that do not decode kept, and the commands
// that choose an encoding.
#include "editortest.h"
#include "encodingdetection.h"

#include <QComboBox>
#include <QLabel>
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

QString statusLabel(MainWindow &window, const char *name)
{
    auto *label = window.statusBar()->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(no label)");
}

void save(MainWindow &window)
{
    ModalScript script;
    findAction(window, "&Save")->trigger();
    QCOMPARE(script.unexpected, 0);
    QVERIFY(!window.isWindowModified());
}

// Puts the cursor on `line` (from 1) at `column` (from 0).
void moveTo(QTextEdit *editor, int line, int column)
{
    QTextCursor cursor(editor->document()->findBlockByNumber(line - 1));
    cursor.setPosition(cursor.position() + column);
    editor->setTextCursor(cursor);
}

// Runs steps such as "at 2 0", "select 1 0 3 1", "key Return", "type xy", "paste x\ny".
void edit(QTextEdit *editor, const QStringList &steps)
{
    for (const QString &step : steps) {
        const QString argument = step.section(' ', 1);
        const QStringList numbers = argument.split(' ');
        if (step.startsWith("at ")) {
            moveTo(editor, numbers.at(0).toInt(), numbers.at(1).toInt());
        } else if (step.startsWith("select ")) {
            moveTo(editor, numbers.at(0).toInt(), numbers.at(1).toInt());
            QTextCursor cursor = editor->textCursor();
            const QTextBlock to = editor->document()->findBlockByNumber(numbers.at(2).toInt() - 1);
            cursor.setPosition(to.position() + numbers.at(3).toInt(), QTextCursor::KeepAnchor);
            editor->setTextCursor(cursor);
        } else if (step.startsWith("key ")) {
            const Qt::Key key = argument == "Return"      ? Qt::Key_Return
                                : argument == "Backspace" ? Qt::Key_Backspace
                                                          : Qt::Key_Delete;
            QTest::keyClick(editor, key);
        } else if (step.startsWith("type ")) {
            QTest::keyClicks(editor, argument);
        } else if (step.startsWith("paste ")) {
            QString text = argument;
            QApplication::clipboard()->setText(text.replace("\\n", "\n"));
            editor->paste();
        } else {
            qFatal("no step %s", qPrintable(step));
        }
    }
}

// An encoding dialog: the filter typed, the first encoding it leaves chosen, the check box and
// line ends set when asked, and the dialog accepted. `preview` gets the preview's text.
std::function<bool(QWidget *)> pickEncoding(const QString &filter, QString *preview = nullptr,
                                            int byteOrderMark = -1,
                                            const QString &lineEnds = QString())
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        auto *field = modal->findChild<QLineEdit *>("encodingFilter");
        if (!dialog || !field)
            return false;
        QTest::keyClicks(field, filter);
        if (preview) {
            auto *shown = modal->findChild<QPlainTextEdit *>("encodingPreview");
            *preview = shown ? shown->toPlainText() : QStringLiteral("(no preview)");
        }
        if (byteOrderMark >= 0)
            modal->findChild<QCheckBox *>("byteOrderMark")->setChecked(byteOrderMark == 1);
        if (!lineEnds.isEmpty()) {
            auto *box = modal->findChild<QComboBox *>("lineEnds");
            box->setCurrentIndex(box->findText(lineEnds));
        }
        dialog->accept();
        return true;
    };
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

    MainWindow window;
    openFile(window, path);
    QCOMPARE(editorOf(window)->toPlainText(), text + "\n");
    QVERIFY2(shown.contains(statusLabel(window, "encoding")),
             qPrintable(statusLabel(window, "encoding")));
    QCOMPARE(statusLabel(window, "lineEnds"), QString("LF"));
    save(window);
    QCOMPARE(readBytes(path), bytes);

    moveTo(editorOf(window), 2, 0);
    QTest::keyClicks(editorOf(window), "(1) ");
    save(window);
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
    MainWindow window;
    openFile(window, path);
    QCOMPARE(statusLabel(window, "lineEnds"), QString("Mixed"));
    QTextEdit *editor = editorOf(window);
    edit(editor, steps);
    save(window);
    QCOMPARE(readBytes(path), edited);
    QCOMPARE(statusLabel(window, "lineEnds"), shown);

    while (editor->document()->isUndoAvailable())
        editor->undo();
    save(window);
    QCOMPARE(readBytes(path), bytes);
    while (editor->document()->isRedoAvailable())
        editor->redo();
    save(window);
    QCOMPARE(readBytes(path), edited);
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

// Bytes that do not decode are kept, counted in the status bar, marked, and written back.
void EncodingsTest::keptBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(int, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    MainWindow window;
    openFile(window, path);
    QCOMPARE(statusLabel(window, "encoding"), encoding);
    if (kept > 0)
        QCOMPARE(
            window.statusBar()->currentMessage(),
            QString("%1 bytes are not valid %2 and are kept as they are").arg(kept).arg(encoding));
    else
        QCOMPARE(window.statusBar()->currentMessage(), QString("File loaded"));
    save(window);
    QCOMPARE(readBytes(path), bytes);
}

void EncodingsTest::keptBytesEditedAroundCopiedAndDeleted()
{
    const QByteArray bytes("Gr\xc3\xbc\xc3\x9f"
                           "e, sch\xc3\xb6ne T\xc3\xa4ge \xff!\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    MainWindow window;
    openFile(window, path);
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
    edit(editor, {"at 1 0", "type >", QString("at 1 %1").arg(at + 2), "type <"});
    save(window);
    QCOMPARE(readBytes(path), ">" + bytes.left(bytes.indexOf('\xff') + 1) + "<" +
                                  bytes.mid(bytes.indexOf('\xff') + 1));

    // Another program gets U+FFFD; a paste from this window gives back the byte.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(at + 1);
    cursor.setPosition(at + 2, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->copy();
    QCOMPARE(QApplication::clipboard()->text(), QString(QChar(QChar::ReplacementCharacter)));
    editor->moveCursor(QTextCursor::End);
    editor->paste();
    save(window);
    QVERIFY(readBytes(path).endsWith("!\n\xff"));

    // Text from another program never makes a kept byte.
    QApplication::clipboard()->setText(QString(QChar(0xdcfe)));
    editor->paste();
    save(window);
    QVERIFY(readBytes(path).endsWith("!\n\xff\xef\xbf\xbd"));

    // Deleted.
    edit(editor, {"select 1 0 2 2", "key Delete"});
    save(window);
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
    MainWindow window;
    openFile(window, path);
    const QString copy = dir.filePath("b.txt");
    ModalScript script;
    script.act(pickEncoding("16 LE")).choose(copy).pressLabelled("Save as UTF-8");
    findAction(window, "Save &with Encoding...")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.last().text,
             QString("The encoding UTF-16 LE cannot hold 'the byte 0xFF' (line 1). Save the file "
                     "as UTF-8 instead?"));
    QCOMPARE(readBytes(copy), bytes);
    QCOMPARE(statusLabel(window, "encoding"), QString("UTF-8"));
}

void EncodingsTest::characterTheEncodingCannotHold_data()
{
    QTest::addColumn<bool>("asUtf8");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Save as UTF-8") << true;
}

// Nothing is written with a substitute: the question comes first, and Cancel writes nothing.
void EncodingsTest::characterTheEncodingCannotHold()
{
    QFETCH(bool, asUtf8);
    const QString text = sample("ru");
    const QByteArray bytes = encoded(text + "\n", "WINDOWS-1251");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    MainWindow window;
    openFile(window, path);
    QCOMPARE(statusLabel(window, "encoding"), QString("Windows-1251"));
    edit(editorOf(window), {"at 2 0"});
    editorOf(window)->insertPlainText(QString::fromUtf8("abc\xce\xbb"));

    ModalScript script;
    if (asUtf8)
        script.pressLabelled("Save as UTF-8");
    else
        script.press(QMessageBox::Cancel);
    findAction(window, "&Save")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.first().text,
             QString::fromUtf8("The encoding Windows-1251 cannot hold '\xce\xbb' (line 2). Save "
                               "the file as UTF-8 instead?"));
    QCOMPARE(script.seen.first().buttons,
             (QStringList{"Cancel (default) (Escape)", "Save as UTF-8"}));
    if (asUtf8) {
        QCOMPARE(readBytes(path), (text + "\nabc" + QString::fromUtf8("\xce\xbb")).toUtf8());
        QCOMPARE(statusLabel(window, "encoding"), QString("UTF-8"));
        QVERIFY(!window.isWindowModified());
    } else {
        QCOMPARE(readBytes(path), bytes);
        QCOMPARE(statusLabel(window, "encoding"), QString("Windows-1251"));
        QVERIFY(window.isWindowModified());
    }
}

// Whatever the file was taken for, the user's choice reads it again, with a preview first.
void EncodingsTest::reopenWithEncoding()
{
    const QString text = sample("pl");
    const QByteArray bytes = encoded(text + "\n", "ISO-8859-2");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    MainWindow window;
    openFile(window, path);
    QString preview;
    ModalScript script;
    script.act(pickEncoding("8859-2", &preview));
    findAction(window, "Reopen with &Encoding...")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.first().title, QString("Reopen with Encoding"));
    QCOMPARE(preview, text + "\n");
    QCOMPARE(editorOf(window)->toPlainText(), text + "\n");
    QCOMPARE(statusLabel(window, "encoding"), QString("ISO-8859-2"));
    save(window);
    QCOMPARE(readBytes(path), bytes);
}

void EncodingsTest::reopenAsksAboutUnsavedText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "caf\xe9\n");
    MainWindow window;
    openFile(window, path);
    QTest::keyClicks(editorOf(window), "x");
    ModalScript script;
    script.press(QMessageBox::Cancel);
    findAction(window, "Reopen with &Encoding...")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen.first().text,
             QString("The document has been modified.\nDo you want to save your changes?"));
    QCOMPARE(editorOf(window)->toPlainText(), QString::fromUtf8("xcafé\n"));
}

// No byte of ISO-2022-JP stands for itself: such a file decodes cleanly or is refused.
void EncodingsTest::stateKeepingEncodingThatDoesNotDecodeIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    const QByteArray clean = encoded(sample("ja") + "\n", "ISO-2022-JP");
    writeBytes(path, clean);
    MainWindow window;
    openFile(window, path);
    {
        ModalScript script;
        script.act(pickEncoding("2022-JP"));
        findAction(window, "Reopen with &Encoding...")->trigger();
        QVERIFY(script.finished());
    }
    QCOMPARE(editorOf(window)->toPlainText(), sample("ja") + "\n");
    save(window);
    QCOMPARE(readBytes(path), clean);

    writeBytes(path, "\x1b$B\xff\xfe\x1b(B\n");
    ModalScript script;
    script.act(pickEncoding("2022-JP")).press(QMessageBox::Ok);
    findAction(window, "Reopen with &Encoding...")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.last().text,
             "Cannot read file " + path + ":\nThe file is not valid ISO-2022-JP text.");
    QCOMPARE(editorOf(window)->toPlainText(), sample("ja") + "\n");
}

void EncodingsTest::saveWithEncoding()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "a\nb\r\n");
    MainWindow window;
    openFile(window, path);
    const QString copy = dir.filePath("b.txt");
    {
        ModalScript script;
        script.act(pickEncoding("16 LE", nullptr, 1, "CR LF")).choose(copy);
        findAction(window, "Save &with Encoding...")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(script.seen.first().title, QString("Save with Encoding"));
    }
    QCOMPARE(readBytes(copy), QByteArray("\xff\xfe"
                                         "a\0\r\0\n\0b\0\r\0\n\0",
                                         14));
    QCOMPARE(readBytes(path), QByteArray("a\nb\r\n"));
    QCOMPARE(statusLabel(window, "encoding"), QString("UTF-16 LE BOM"));
    QCOMPARE(statusLabel(window, "lineEnds"), QString("CR LF"));
    QCOMPARE(window.windowTitle(), QString("b.txt[*] - Folivant"));

    // The document goes on in what it was saved with.
    edit(editorOf(window), {"at 3 0", "type c", "key Return"});
    save(window);
    QCOMPARE(readBytes(copy), QByteArray("\xff\xfe"
                                         "a\0\r\0\n\0b\0\r\0\n\0c\0\r\0\n\0",
                                         20));

    // Each line's own end, when asked.
    const QString third = dir.filePath("c.txt");
    writeBytes(path, "a\nb\r\n");
    openFile(window, path);
    ModalScript keep;
    keep.act(pickEncoding("Windows-1252")).choose(third);
    findAction(window, "Save &with Encoding...")->trigger();
    QVERIFY(keep.finished());
    QCOMPARE(readBytes(third), QByteArray("a\nb\r\n"));
    QCOMPARE(statusLabel(window, "lineEnds"), QString("Mixed"));
}

FOLIVANT_TEST_MAIN(EncodingsTest)
#include "tst_encodings.moc"
