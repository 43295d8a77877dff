// SPDX-License-Identifier: MIT
#pragma once

// The texts of the encoding tests: a sample in each language the encodings are for, and its
// bytes in an encoding as a converter other than the editor's gives them.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <iconv.h>

// Sample sentences in the languages of the encodings, written for these tests.
struct SampleText
{
    // The key that sample() looks up. It is compared byte for byte, so case and underscore count:
    // "zh_CN" finds its entry, "zh-cn" and "zh" do not.
    const char *language;
    // UTF-8 bytes, which sample() decodes as such. The compiler joins the adjacent literals of an
    // entry with nothing between them, so a space between words must stand inside one of the
    // pieces.
    const char *text;
};
// The characters of a text decide which encodings can hold it: the "ru" text goes into a Cyrillic
// or Unicode encoding, while encoded() ends the test program if asked for it in ISO-8859-1. Before
// adding a character to a text, check that each encoding it is used with has it. If two entries
// had the same language, the first would be found.
inline const SampleText samples[] = {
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
    {"ro", "Ieri seară ne-am plimbat îndelung prin parcul vechi de lângă râu. Frunzele se "
           "îngălbeniseră deja, iar sub picioare foșnea tare iarba uscată. Fratele meu "
           "povestea despre călătoria sa în munții din nord, unde a stat o săptămână "
           "întreagă la o cabană mică. Mâine vom merge împreună la piață să cumpărăm mere, "
           "brânză și țuică pentru sărbătoare."},
    {"vi", "Hôm qua chúng tôi đi dạo rất lâu trong công viên cũ bên bờ sông. Lá cây đã ngả "
           "vàng, và dưới chân cỏ khô kêu xào xạc. Anh trai tôi kể về chuyến đi của mình tới "
           "những ngọn núi phía bắc, nơi anh ở suốt một tuần trong một căn nhà gỗ nhỏ. Ngày "
           "mai chúng tôi sẽ cùng nhau ra chợ mua trái cây, bánh mì và trà để chuẩn bị cho "
           "ngày lễ."},
    {"tr", "Dün akşam nehir kenarındaki eski parkta uzun bir yürüyüş yaptık. Yapraklar "
           "çoktan sararmıştı ve ayaklarımızın altında kuru otlar hışırdıyordu. Kardeşim "
           "kuzeydeki dağlara yaptığı geziyi anlattı; orada küçük bir kulübede tam bir hafta "
           "kalmış. Yarın birlikte pazara gidip elma, peynir ve çay alacağız."},
    {"fr", "Le mois dernier, nous avons passé quelques jours en Bretagne, dans un petit village "
           "au bord de la mer. Chaque matin, nous allions à la boulangerie acheter du pain frais "
           "et des croissants encore chauds. L'après-midi, nous nous promenions le long des "
           "falaises en regardant les vagues se briser sur les rochers. Le soir, nous dînions "
           "dans une crêperie où le patron nous racontait de vieilles légendes bretonnes. "
           "Ce séjour était très reposant et nous espérons y retourner l'été prochain."},
};

// Walks the table from the top and decodes the first match into a new string at each call. The
// result can go straight to encoded().
inline QString sample(const char *language)
{
    for (const auto &entry : samples) {
        // Compares the characters; == on the two pointers would compare addresses, which may
        // differ for equal literals.
        if (qstrcmp(entry.language, language) == 0)
            return QString::fromUtf8(entry.text);
    }
    // qFatal does not return, so the function needs no value here. A mistyped language stops the
    // program instead of passing an empty text on to a test.
    qFatal("no sample %s", language);
}

// `text` in `encoding` by the C library's converter, which is not the one the editor uses.
inline QByteArray encoded(const QString &text, const char *encoding)
{
    // iconv works on bytes, so the text first takes a form named outright to iconv_open. This
    // array has to live until the conversion ends, as inBytes points into it.
    const QByteArray in = text.toUtf8();
    // The target encoding comes first and the source second. The name must be one that iconv
    // knows.
    iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == iconv_t(-1)) // NOLINT(performance-no-int-to-ptr): iconv's own failure value
        qFatal("no converter for %s", encoding);
    // Room for four bytes from each input byte, and 16 more for a byte order mark or a closing
    // sequence. For "ab" that is 2 * 4 + 16 = 24 bytes, of which UTF-32 with its mark takes 12. An
    // empty text still gets 16. If the room ran out, iconv would report failure.
    QByteArray out(in.size() * 4 + 16, '\0');
    // iconv's parameter is not const, but it only reads the input: what it moves is this pointer,
    // not the bytes.
    char *inBytes = const_cast<char *>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    // Points into the buffer of `out`, so `out` must not be resized or reassigned until iconv is
    // done.
    char *outBytes = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    // The first call converts the text and gives -1 when a character has no place in the encoding.
    // The second, without input, writes what brings a stateful encoding back to its initial state:
    // ISO-2022-JP text that ends in kanji needs an escape sequence there, and would lack it
    // otherwise. It runs only if the first succeeded.
    if (iconv(converter, &inBytes, &inLeft, &outBytes, &outLeft) == static_cast<size_t>(-1) ||
        iconv(converter, nullptr, nullptr, &outBytes, &outLeft) == static_cast<size_t>(-1))
        qFatal("%s cannot hold the text", encoding);
    // Reached only on success; the failures above end the process, so they leave nothing to close.
    iconv_close(converter);
    // iconv has counted outLeft down by what it wrote, so the difference is the length of the
    // result. "é" in ISO-8859-1 starts from 2 bytes and a buffer of 24, leaves 23 and is cut to 1.
    // Looking for the first zero byte instead would cut UTF-16 text short.
    out.truncate(out.size() - static_cast<int>(outLeft));
    return out;
}
