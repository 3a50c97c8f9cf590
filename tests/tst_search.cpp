#include "ftp_link.h"
#include "harness.h"
#include "marker_split.h"

using Canned = CannedTransfer::Answer;
using Text = std::optional<QString>;

// Stands for any installed translation: every text it is asked for comes back bracketed.
class BracketingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return u'<' + QString::fromUtf8(source) + u'>';
    }
};

// The search library without a network: the rules that cut and build text, each a plain function of its input with a
// table of its own, and the search run over a canned transfer.
class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsAtEveryMarker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("marker");
        const auto row = [](const char* name, const QString& text, const QStringList& pieces,
                            const QString& marker = u","_s) { QTest::newRow(name) << text << pieces << marker; };
        row("no marker gives the whole text", u"a b"_s, {u"a b"_s});
        row("markers at both ends and two in a row", u",a,,b,"_s, {{}, u"a"_s, {}, u"b"_s, {}});
        row("empty text has no pieces", {}, {});
        row("matches do not overlap", u"aaa"_s, {{}, u"a"_s}, u"aa"_s);
        row("case must match", u"a<tr>b<Tr>c"_s, {u"a<tr>b<Tr>c"_s}, u"<TR"_s);
        QStringList growing;
        for (qsizetype length = 0; length <= 70; ++length)
            growing << QString(length, u'<');
        row("a marker at every place of a block", growing.join(u"<TR"_s), growing, u"<TR"_s);
    }

    void splitsAtEveryMarker()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QFETCH(QString, marker);
        // Pieces are found on demand, so the split is asked from past the last piece back.
        // A page whose charset keeps ASCII is cut as bytes.
        MarkerSplit split(text, marker);
        const QByteArray bytes = text.toLatin1(), byteMarker = marker.toLatin1();
        ByteMarkerSplit byteSplit(bytes, byteMarker);
        for (qsizetype n = pieces.size(); n >= -1; --n) {
            const auto piece = n >= 0 && n < pieces.size() ? std::optional<QStringView>(pieces[n]) : std::nullopt;
            QCOMPARE(split.piece(n), piece);
            const std::optional<QByteArrayView> bytePiece = byteSplit.piece(n);
            QCOMPARE(bytePiece ? QString::fromLatin1(*bytePiece) : u"none"_s, piece ? piece->toString() : u"none"_s);
        }
    }

    void cutsHitFieldsAsFarAsTheRowFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prompt");
        // The text a result page holds after one "<TR", up to the next.
        const auto row = [](const QStringList& cells) { return u">"_s + cells.join(u"\r\n"_s) + u"</TR>"_s; };
        // A cell as sites write it.
        const auto cell = [](const QString& value) {
            return u"<TD><FONT FACE=Arial SIZE=2 COLOR=#000000>"_s + value + u"<BR></FONT></TD>"_s;
        };
        const QString id = u"<TD><A HREF=\"?ID=7\">7</A>"_s, v2 = cell(u"v2"_s), v3 = cell(u"v3"_s), v4 = cell(u"v4"_s);
        QTest::newRow("value without <BR>") << row({id, u"<TD>COLOR=#000000>a"_s, v3, v4}) << u"7\ta\r\n\tv3\tv4"_s;
        QTest::newRow("ID runs to a second ID=") << row({u"<TD>ID=5ID=6\">"_s, v2, v3, v4}) << u"5\tv2\tv3\tv4"_s;
        QTest::newRow("ID runs to a quote with >") << row({u"<TD>ID=7\"8\">"_s, v2, v3, v4}) << u"7\"8\tv2\tv3\tv4"_s;
        // 1,024 characters are shown whole, more are cut there, and a character is never parted.
        const QString emoji = u"\U0001F600"_s, emojis = QString(1023, u'x') + emoji;
        QTest::newRow("cut at 1,024 characters, never inside a surrogate pair")
            << row({id, cell(emojis), cell(emojis + emoji), v4})
            << u"7\t"_s + emojis + u'\t' + emojis + u"\u2026\tv4"_s;
    }

    void cutsHitFieldsAsFarAsTheRowFits()
    {
        QFETCH(QString, text);
        QFETCH(QString, prompt);
        QCOMPARE(cutHitRow(text).promptText(), prompt);
    }

    // A result page read as it arrives, in reads of every size down to one byte, which part markers, CR/LF and
    // characters: the same rows, in the same charset, as the page read at once. Without a named charset the page is
    // UTF-8 only if the whole of it is.
    void readsAPageAlikeInAnyReads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<qsizetype>("readSize");
        QTest::addColumn<QStringList>("listed");
        const auto page = [](const QString& track) { return resultPage({hitRow(u"1"_s, track)}).toUtf8(); };
        const auto hit = [](const QString& track) { return QStringList{u"1	"_s + track + u"\tArtist\tAlbum"_s}; };
        const QString text = u"M\u00f6tley \u20ac \U0001F600"_s;
        QTest::newRow("markers and CR/LF")
            << resultPage({hitRow(u"1"_s, u"a"_s), hitRow(u"2"_s, u"b\r\nc"_s)})
                   .replace(u"<TR>"_s, u"\r\n<TR>"_s)
                   .toUtf8()
            << QByteArray() << qsizetype(1) << hit(u"a"_s) + QStringList{u"2\tb\r\nc\tArtist\tAlbum"_s};
        QTest::newRow("UTF-8") << page(text) << QByteArray() << qsizetype(1) << hit(text);
        QTest::newRow("UTF-16, decoded as it comes")
            << QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(QString::fromUtf8(page(text))))
            << QByteArray("UTF-16LE") << qsizetype(1) << hit(text);
        QTest::newRow("invalid UTF-8 after the rows")
            << page(u"\u00e9"_s) + "\x80" << QByteArray() << qsizetype(1) << hit(u"\u00c3\u00a9"_s);
        QTest::newRow("a character cut off at the end")
            << page(u"\u00e9"_s) + "\xE2\x82" << QByteArray() << qsizetype(1) << hit(u"\u00c3\u00a9"_s);
        QTest::newRow("rows after 32 MiB of other text")
            << QByteArray(32 << 20, 'x') + page(u"a"_s) << QByteArray() << qsizetype((1 << 20) + 1) << hit(u"a"_s);
    }

    void readsAPageAlikeInAnyReads()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, charset);
        QFETCH(qsizetype, readSize);
        QFETCH(QStringList, listed);
        for (const qsizetype size : {qsizetype(0), readSize}) {
            RunHarness<CannedTransfer> harness;
            harness.transfer.answer = [&](const HttpRequest&) {
                return Canned{.body = body, .charset = charset, .readSize = size};
            };
            harness.settings.setSite(1, u"One"_s, u"one"_s);
            harness.summaries(u"x"_s);
            QStringList seen;
            for (const RunEvent& event : std::as_const(harness.listener.events)) {
                if (event.kind == RunEvent::Kind::Listed)
                    seen << event.text;
            }
            QCOMPARE(seen, listed);
        }
    }

    // The second link's rest after its first "ftp://:@", if it is safe to show, after the account, which is
    // percent-encoded so that it comes back intact and the address keeps its host; the rest goes in as it is.
    void buildsTheFtpUrlFromTheDetailsPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<Text>("url");
        const auto link = [](const QString& rest) { return u"href=\"x\"href=\"ftp://:@"_s + rest + u'"'; };
        const QString url = u"ftp://a%40b%3Ac%2Fd%23e%3Ff%20g%C3%BC%25:p%2Fa%23s%3Fs%3Aw%40r%20d%C3%BC%2541@"_s;
        QTest::newRow("FTP link second of three") << u"href=\"x\"href=\"ftp://:@h\"href=\"y\""_s << Text(url + u"h"_s);
        QTest::newRow("text before ftp://:@ dropped") << u"href=\"x\"href=\"x ftp://:@h\""_s << Text(url + u"h"_s);
        QTest::newRow("ftp://:@ twice") << link(u"hftp://:@g"_s) << Text(url + u"h"_s);
        QTest::newRow("no host before the path") << link(u"/etc/passwd"_s) << Text();
        QTest::newRow("a port without a host") << link(u":21/x.mp3"_s) << Text();
        QTest::newRow("a backslash") << link(u"h/a\\b"_s) << Text();
        QTest::newRow("only one link") << u"href=\"ftp://:@h\""_s << Text();
        QTest::newRow("third link not looked at") << u"href=\"x\"href=\"y\"href=\"ftp://:@h\""_s << Text();
        QTest::newRow("HREF= and href=' are no links") << u"href=\"x\"HREF=\"ftp://:@h\"href='ftp://:@h'"_s << Text();
        QTest::newRow("empty second link") << u"href=\"x\"href=\"\">ftp://:@h"_s << Text();
        QTest::newRow("already-encoded parts and spaces stay")
            << link(u"h/01%20-%20a b"_s) << Text(url + u"h/01%20-%20a b"_s);
        QTest::newRow("@ after the first /") << link(u"h/a@b"_s) << Text(url + u"h/a@b"_s);
        QTest::newRow("2,048 characters")
            << link(u"h/"_s + QString(2046, u'a')) << Text(url + u"h/"_s + QString(2046, u'a'));
        QTest::newRow("2,049 characters") << link(u"h/"_s + QString(2047, u'a')) << Text();
        QTest::newRow("@ before the first /") << link(u"good.example:21@evil.example/x.mp3"_s) << Text();
        // The host is ASCII, so nothing there can pass for a "/" or a "."; a name comes in its xn-- form.
        QTest::newRow("division slash in the host") << link(u"good.example\u2215evil.example/x.mp3"_s) << Text();
        QTest::newRow("ideographic full stop in the host") << link(u"evil\u3002example/x.mp3"_s) << Text();
        QTest::newRow("a port that is no number") << link(u"h:2l/x.mp3"_s) << Text();
        QTest::newRow("xn-- name with a port")
            << link(u"xn--caf-dma.example:21/a"_s) << Text(url + u"xn--caf-dma.example:21/a"_s);
        QTest::newRow("IPv6 literal with a port") << link(u"[::1]:2121/a"_s) << Text(url + u"[::1]:2121/a"_s);
        // A mark is refused where it would sit on a "/", and kept where it makes an accented letter.
        QTest::newRow("a combining mark starting a segment") << link(u"h/a/\u0336x.mp3"_s) << Text();
        QTest::newRow("café.mp3, precomposed and decomposed")
            << link(u"h/caf\u00e9.mp3/cafe\u0301.mp3"_s) << Text(url + u"h/caf\u00e9.mp3/cafe\u0301.mp3"_s);
        const auto character = [](char32_t c) { return c > 0xFFFF ? QString::fromUcs4(&c, 1) : QChar(char16_t(c)); };
        // The ends of each refused range: controls; format characters (soft hyphen, ALM, zero-width space, LRM, RLM,
        // bidi controls, BOM, the interlinear annotation marks, tags); line and paragraph separators; the other
        // default-ignorables (blank Hangul fillers, grapheme joiner, Khmer inherent vowels, variation selectors); the
        // blank braille pattern; lone surrogates; private use; unassigned.
        for (const char32_t c :
             {0x00,   0x1F,   0x7F,   0x9F,   0xAD,     0x61C,   0x200B,  0x200E, 0x200F,  0x202A,  0x202E,
              0x2066, 0x2069, 0xFEFF, 0xFFF9, 0xFFFB,   0xE0001, 0xE007F, 0x2028, 0x2029,  0x115F,  0x1160,
              0x3164, 0xFFA0, 0x34F,  0x17B4, 0x17B5,   0x180B,  0xFE00,  0xFE0F, 0xE0100, 0xE01EF, 0x2800,
              0xD800, 0xDFFF, 0xE000, 0xF8FF, 0x10FFFD, 0x378,   0x2065,  0xFFFF})
            QTest::addRow("U+%04X", unsigned(c)) << link(u"h/a"_s + character(c)) << Text();
        // Their neighbours, which show as what they are.
        for (const char32_t c : {0x20, 0x7E, 0xA0, 0x1161, 0x202F, 0x3165, 0xFFFC, 0x1F600, 0x2801, 0x0336})
            QTest::addRow("U+%04X", unsigned(c))
                << link(u"h/a"_s + character(c)) << Text(url + u"h/a"_s + character(c));
    }

    void buildsTheFtpUrlFromTheDetailsPage()
    {
        QFETCH(QString, page);
        QFETCH(Text, url);
        const Text rest = ftpLinkRest(page);
        const QString user = u"a@b:c/d#e?f g\u00fc%"_s, password = u"p/a#s?s:w@r d\u00fc%41"_s;
        QCOMPARE(rest && isUsableLinkRest(*rest) ? Text(ftpUrl(user, password, *rest)) : Text(), url);
    }

    // Site 1 (account ann, pw42) answers `page`, and for any track `details` (an empty one stands for a refused
    // connection); site 2 (bob, pw2) lists 201.
    void scansEachPageAndFetchesWantedDetails_data()
    {
        using Kind = RunEvent::Kind;
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QList<Answer>>("answers");
        // Every row listed and asked about, details request, FTP URL and site summary, in order.
        QTest::addColumn<QList<RunEvent>>("events");

        const QString pair = resultPage({hitRow(u"101"_s, u"One"_s), hitRow(u"102"_s, u"Two"_s)});
        const QString back = u"<a href=\"search.asp\">Back</a>"_s;
        const QString ftp = u"<a href=\"ftp://:@files.example/mp3/01 - One.mp3\">Get it</a>"_s;
        const auto listedAndAsked = [](const QString& hit) {
            return QList<RunEvent>{{Kind::Listed, hit}, {Kind::Asked, hit}};
        };
        const auto one = listedAndAsked(u"101\tOne\tArtist\tAlbum"_s),
                   two = listedAndAsked(u"102\tTwo\tArtist\tAlbum"_s);
        const auto next =
            listedAndAsked(u"201\tOther\tArtist\tAlbum"_s) + QList{RunEvent{Kind::SiteEnded, u"Two: 1 hit"_s}};
        const RunEvent sent{Kind::Sent, u"GET http://one/mp3/mp3info.asp?ID=101"_s};
        const auto ended = [](const QString& summary) { return RunEvent{Kind::SiteEnded, summary}; };

        // The details page has rows of its own; the scan goes on over the result page's rows all the same, up to a
        // row that does not fit, without a value in cell 3.
        QTest::newRow("Yes, No, then a row that does not fit")
            << resultPage({hitRow(u"101"_s, u"One"_s), hitRow(u"102"_s, u"Two"_s),
                           hitRow(u"103"_s, u"Three"_s).replace(u"000000>Artist<BR>"_s, QString()),
                           hitRow(u"104"_s, u"Four"_s)})
            << resultPage({hitRow(u"999"_s, u"Wrong"_s), hitRow(u"998"_s, u"Wrong"_s)}) + back + ftp + back
            << QList<Answer>{Answer::Yes, Answer::No}
            << one + QList{sent, RunEvent{Kind::FtpUrl, u"ftp://ann:pw42@files.example/mp3/01 - One.mp3"_s}} + two +
                   QList{RunEvent{Kind::Listed, u"103\tThree"_s}, ended(u"One: 2 hits"_s)} + next;
        // Site 2's hit gets site 2's own account.
        QTest::newRow("Cancel ends only site 1's scan")
            << pair << back + ftp << QList<Answer>{Answer::Cancel, Answer::Yes}
            << one + QList{ended(u"One: cancelled"_s)} + next.first(2) +
                   QList{RunEvent{Kind::Sent, u"GET http://two/mp3/mp3info.asp?ID=201"_s},
                         RunEvent{Kind::FtpUrl, u"ftp://bob:pw2@files.example/mp3/01 - One.mp3"_s}, next.last()};
        QTest::newRow("a refused details request ends the scan with its reason")
            << pair << QString() << QList<Answer>{Answer::Yes}
            << one + QList{sent, ended(u"One: details of 101: no answer (connection refused)"_s)} + next;
        // Listed and offered cut, but a request line of megabytes never goes out.
        const QString giant(1025, u'9'), cut = QString(1024, u'9') + u"\u2026"_s;
        QTest::newRow("a giant ID is never asked for")
            << resultPage({hitRow(giant, u"T"_s)}) << back + ftp << QList<Answer>{Answer::Yes}
            << listedAndAsked(cut + u"\tT\tArtist\tAlbum"_s) +
                   QList{ended(u"One: details of "_s + cut + u": track ID too long"_s)} + next;
    }

    void scansEachPageAndFetchesWantedDetails()
    {
        QFETCH(QString, page);
        QFETCH(QString, details);
        QFETCH(QList<Answer>, answers);
        QFETCH(QList<RunEvent>, events);
        RunHarness<CannedTransfer> harness;
        harness.transfer.answer = [&](const HttpRequest& request) {
            const QString url = request.url.toString();
            if (request.method == "POST")
                return Canned{url.contains(u"//two/"_s) ? resultPage({hitRow(u"201"_s, u"Other"_s)}) : page};
            harness.listener.events.append({RunEvent::Kind::Sent, u"GET "_s + url});
            if (details.isEmpty())
                return Canned{{}, TransferError{TransferError::Kind::CouldNotConnect, u"connection refused"_s}};
            return Canned{details};
        };
        harness.settings.setSite(1, u"One"_s, u"one"_s, u"/mp3/"_s, u"ann"_s, u"pw42"_s);
        harness.settings.setSite(2, u"Two"_s, u"two"_s, u"/mp3/"_s, u"bob"_s, u"pw2"_s);
        harness.listener.answers = answers;

        harness.summaries(u"x"_s);
        QCOMPARE(harness.listener.events, events);
    }

    // A translation reaches every word of a site report the window shows, but never the outcome word of the JSON.
    void translatesReportsButNotTheOutcomeWord()
    {
        BracketingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        const auto removed = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        const QString reason = TransferError{TransferError::Kind::TooSlow, {}}.reason();
        const QList<SiteReport> reports{{1, u"One"_s, 3, SiteReport::Outcome::Cancelled, {}},
                                        {2, {}, 0, SiteReport::Outcome::Failed, reason}};
        QCOMPARE(reports.last().summary(), u"<<Site 2>: <too slow>>"_s);
        QCOMPARE(runSummary(reports), u"<2 sites: <1 cancelled>, <1 failed>>"_s);
        QCOMPARE(outcomeWord(SiteReport::Outcome::Failed), u"failed"_s);
    }

    // The line a failed site leaves on standard error holds what the site and the settings file wrote, escaped and cut,
    // so that it can neither work the terminal nor run to megabytes.
    void logsAFailedSiteVisiblyAndCut()
    {
        RunHarness<CannedTransfer> harness;
        const QString id = u"\x1b]0;T\x07"_s + QString(1000, u'x');
        harness.transfer.answer = [&](const HttpRequest& request) {
            return Canned{request.method == "POST" ? resultPage({hitRow(id, u"T"_s)}) : QString()};
        };
        harness.settings.setSite(1, u"One\x1b[2J"_s, u"one"_s);
        harness.listener.answers = {Answer::Yes};
        const QString line = u"site 1 (One\\x1b[2J): details of \\x1b]0;T\\x07"_s + id.mid(6) + u": no FT\u2026"_s;
        QTest::ignoreMessage(QtWarningMsg, line.toUtf8().constData());
        harness.summaries(u"x"_s);
    }

    // Each site record as "name|address|path|user|password". Site 1 and each further site up to the first without a
    // name are asked, each at its own address with its own account; an address in another form, or a path that would
    // move the request elsewhere, is refused before anything is sent, and ends that site's turn alone.
    void asksEachCountedSiteAtItsOwnAddress_data()
    {
        QTest::addColumn<QStringList>("records");
        // Each URL asked, with the account offered if any, and each site's summary.
        QTest::addColumn<QStringList>("shown");
        const auto asked = [](int from, int to) {
            QStringList shown;
            for (int site = from; site <= to; ++site)
                shown << u"http://s%1/search.asp u%1:p%1"_s.arg(site) << u"S%1: 0 hits"_s.arg(site);
            return shown;
        };
        // Sites S1 to Sn at s1 to sn, with accounts u1:p1 to un:pn.
        const auto records = [](int count) {
            QStringList records;
            for (int site = 1; site <= count; ++site)
                records << u"S%1|s%1|/|u%1|p%1"_s.arg(site);
            return records;
        };
        QTest::newRow("no names asks site 1")
            << QStringList{u"|s1|/"_s, u"|s2|/"_s} << QStringList{u"http://s1/search.asp"_s, u"Site 1: 0 hits"_s};
        QTest::newRow("a gap ends the count") << records(6).replaceInStrings(u"S3|"_s, u"|"_s) << asked(1, 2);
        QTest::newRow("a sixth record is never asked") << records(6) << asked(1, 5);
        QTest::newRow("a site without an address is passed over")
            << records(3).replaceInStrings(u"|s2|"_s, u"||"_s)
            << asked(1, 1) + QStringList{u"S2: no address (set it in Options)"_s} + asked(3, 3);

        const auto row = [&](const char* name, const QString& address, const QStringList& shown,
                             const QString& path = u"/mp3/"_s) {
            QTest::newRow(name) << QStringList{u"One|"_s + address + u'|' + path, u"S2|s2|/|u2|p2"_s}
                                << shown + asked(2, 2);
        };
        const auto refused = [&](const QString& why) {
            return QStringList{u"One: not a usable address (%1; set it in Options)"_s.arg(why)};
        };
        const QStringList badPath{u"One: not a usable path (set it in Options)"_s};
        row("bare host and port", u"h:81"_s, {u"http://h:81/mp3/search.asp"_s, u"One: 0 hits"_s});
        row("https://", u"https://h"_s, {u"https://h/mp3/search.asp"_s, u"One: 0 hits"_s});
        row("scheme in capitals", u"HTTPS://h:8443"_s, {u"https://h:8443/mp3/search.asp"_s, u"One: 0 hits"_s});
        row("an account", u"https://ann:pw@h"_s, refused(u"an account in it"_s));
        row("another scheme", u"ftp://h"_s, refused(u"only http:// and https:// addresses are used"_s));
        row("a space", u"h :81"_s, refused(u"white space in it"_s));
        row("a control character", u"h\u0001:81"_s, refused(u"white space in it"_s));
        row("a path", u"http://h/mp3"_s, refused(u"a path in it"_s));
        row("a path with a query", u"h:81"_s, badPath, u"/mp3/?x="_s);
        row("a path that runs into the port", u"h:81"_s, badPath, u"9/"_s);
        row("no path", u"h:81"_s, {u"http://h:81/search.asp"_s, u"One: 0 hits"_s}, QString());
    }

    void asksEachCountedSiteAtItsOwnAddress()
    {
        QFETCH(QStringList, records);
        QFETCH(QStringList, shown);
        RunHarness<CannedTransfer> harness;
        harness.transfer.answer = [&](const HttpRequest& request) {
            const QString account = request.userName + u':' + request.password;
            harness.listener.events.append(
                {RunEvent::Kind::Sent, request.url.toString() + (account == u":"_s ? QString() : u' ' + account)});
            return Canned{};
        };
        for (int site = 1; site <= records.size(); ++site) {
            const QStringList record = records[site - 1].split(u'|');
            harness.settings.setSite(site, record[0], record[1], record[2], record.value(3), record.value(4));
        }
        harness.summaries(u"x"_s);
        QStringList seen;
        for (const RunEvent& event : std::as_const(harness.listener.events))
            seen << event.text;
        QCOMPARE(seen, shown);
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
