#include <QTest>

#include "harness.h"

using Answer = RunListener::Answer;
using Canned = CannedTransfer::Answer;

namespace {

QString cell(const QString& value)
{
    return u"<TD><FONT FACE=Arial SIZE=2 COLOR=#000000>"_s + value + u"<BR></FONT></TD>"_s;
}

QString hit(const QString& id, const QString& track, const QString& artist = u"Artist"_s)
{
    return u"<TR><TD><A HREF=\"mp3info.asp?ID="_s + id + u"\">"_s + id + u"</A></TD>"_s + cell(track) + cell(artist) +
           cell(u"Album"_s) + u"</TR>\r\n"_s;
}

// As sites write it: a heading row, then the hit rows with a spacer row between each two.
QString resultPage(const QStringList& rows)
{
    return u"<HTML><BODY><TABLE>\r\n<TR><TD>ID</TD><TD>Track</TD><TD>Artist</TD><TD>Album</TD></TR>\r\n"_s +
           rows.join(u"<TR><TD COLSPAN=4><HR></TD></TR>\r\n"_s) + u"<TR><TD COLSPAN=4>End</TD></TR></TABLE>"_s;
}

} // namespace

class TestSearchRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Site 1 (account ann, pw42) answers `page` and, for any track, `details`; site 2, when there is one, lists 201.
    void scansEachPageAndFetchesWantedDetails_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("withSiteTwo");
        // Every prompt text, details request, FTP URL and site summary, in order.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("pane");

        const QString pair = resultPage({hit(u"101"_s, u"One"_s), hit(u"102"_s, u"Two"_s)});
        const QString back = u"<a href=\"search.asp\">Back</a>"_s;
        const QString ftp = u"<a href=\"ftp://:@files.example/mp3/01 - One.mp3\">Get it</a>"_s;
        const QString one = u"101\tOne\tArtist\tAlbum"_s, two = u"102\tTwo\tArtist\tAlbum"_s;
        const QString other = u"201\tOther\tArtist\tAlbum"_s, crlf = u"\r\n"_s;
        const QString url = u"ftp://ann:pw42@files.example/mp3/01 - One.mp3"_s;
        const QString get = u"GET http://one/mp3/mp3info.asp?ID="_s;
        const QString heading = u"ID\tTrack\tArtist\tAlbum\r\n"_s, status = u"Getting Information...\r\n"_s;
        const QList<Answer> none;

        QTest::newRow("two hits, No twice")
            << pair << back + ftp << none << false << QStringList{one, two, u"One: 2 hits"_s}
            << heading + one + crlf + two + crlf;
        QTest::newRow("a row without a value in cell 3 ends the scan")
            << resultPage({hit(u"101"_s, u"One"_s), hit(u"102"_s, u"Two"_s).replace(cell(u"Artist"_s), u"<TD>"_s),
                           hit(u"103"_s, u"Three"_s)})
            << back + ftp << none << false << QStringList{one, u"One: 1 hit"_s}
            << heading + one + crlf + u"102\tTwo\t"_s;
        QTest::newRow("Cancel ends only site 1's scan")
            << pair << back + ftp << QList<Answer>{Answer::Cancel} << true
            << QStringList{one, u"One: cancelled"_s, other, u"Two: 1 hit"_s} << heading + other + crlf;
        // The details page has rows of its own; the scan goes on over the result page's rows all the same.
        QTest::newRow("Yes twice, details with rows of their own")
            << pair << resultPage({hit(u"999"_s, u"Wrong"_s), hit(u"998"_s, u"Wrong"_s)}) + back + ftp + back
            << QList<Answer>{Answer::Yes, Answer::Yes} << false
            << QStringList{one, get + u"101"_s, url, two, get + u"102"_s, url, u"One: 2 hits"_s}
            << heading + one + crlf + status + two + crlf + status;
        QTest::newRow("a failed details step ends the scan, the run goes on")
            << pair << ftp + back << QList<Answer>{Answer::Yes} << true
            << QStringList{one, get + u"101"_s, u"One: details of 101: no FTP link on the details page"_s, other,
                           u"Two: 1 hit"_s}
            << heading + other + crlf;
        const QString cut = u"1\t"_s + QString(1024, u'x') + u"\u2026\tArtist\tAlbum"_s;
        QTest::newRow("a giant field is shown cut")
            << resultPage({hit(u"1"_s, QString(50'000'000, u'x'))}) << back << none << false
            << QStringList{cut, u"One: 1 hit"_s} << heading + cut + crlf;
    }

    void scansEachPageAndFetchesWantedDetails()
    {
        QFETCH(QString, page);
        QFETCH(QString, details);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, withSiteTwo);
        QFETCH(QStringList, shown);
        QFETCH(QString, pane);
        RunHarness<CannedTransfer> harness;
        harness.transfer.answer = [&](const CannedTransfer::Request& request) {
            if (request.method == u"POST"_s)
                return Canned{request.url.contains(u"//two/"_s) ? resultPage({hit(u"201"_s, u"Other"_s)}) : page};
            // A details request is a GET with the Referer alone and no body.
            const bool plain = !request.body && request.headerBlock == u"Referer: Quillfen's MP3 Client"_s;
            harness.listener.shown << request.method + u' ' + request.url + (plain ? u""_s : u" with more"_s);
            return Canned{details};
        };
        harness.settings.setSite(1, u"One"_s, u"one"_s, u"/mp3/"_s, u"ann"_s, u"pw42"_s);
        if (withSiteTwo)
            harness.settings.setSite(2, u"Two"_s, u"two"_s);
        harness.listener.answers = answers;

        harness.summaries(u"x"_s);
        QCOMPARE(harness.listener.shown, shown);
        QCOMPARE(harness.listener.results, pane);
    }

    // Pages in charsets that keep ASCII bytes are cut as bytes, others decoded whole; the hits read the same.
    void readsHitsInThePagesCharset_data()
    {
        QTest::addColumn<QByteArray>("charset");
        for (const char* charset : {"UTF-8", "windows-1252", "ISO-8859-15", "UTF-16LE"})
            QTest::newRow(charset) << QByteArray(charset);
    }

    void readsHitsInThePagesCharset()
    {
        QFETCH(QByteArray, charset);
        RunHarness<CannedTransfer> harness;
        harness.transfer.answer = [&](const auto&) {
            return Canned{resultPage({hit(u"7"_s, u"Café €"_s, u"Ærø"_s)}), {}, charset};
        };
        harness.settings.setSite(1, u"One"_s, u"one"_s);
        harness.summaries(u"x"_s);
        QCOMPARE(harness.listener.shown, QStringList({u"7\tCafé €\tÆrø\tAlbum"_s, u"One: 1 hit"_s}));
    }

    // Site n's record holds address sn, path /pn/, user un and password pn, unless it is the one without an address.
    void asksEachCountedSiteWithItsOwnRecord_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("withoutAddress");
        QTest::addColumn<QStringList>("reports");
        const QString noAddress = u": no address (set it in Options)"_s;
        const auto answered = [](QStringList names) {
            for (QString& name : names)
                name += u": 0 hits"_s;
            return names;
        };
        QTest::newRow("no names asks site 1") << QStringList() << 0 << answered({u"Site 1"_s});
        QTest::newRow("a gap ends the count") << u"A B  D E"_s.split(u' ') << 0 << answered({u"A"_s, u"B"_s});
        QTest::newRow("a sixth record is never asked")
            << u"A B C D E F"_s.split(u' ') << 0 << answered(u"A B C D E"_s.split(u' '));
        QTest::newRow("nothing stored asks nothing") << QStringList() << 1 << QStringList{u"Site 1"_s + noAddress};
        QTest::newRow("a site without an address is passed over")
            << u"A B C"_s.split(u' ') << 2 << QStringList{u"A: 0 hits"_s, u"B"_s + noAddress, u"C: 0 hits"_s};
    }

    void asksEachCountedSiteWithItsOwnRecord()
    {
        QFETCH(QStringList, names);
        QFETCH(int, withoutAddress);
        QFETCH(QStringList, reports);
        RunHarness<CannedTransfer> harness;
        for (int site = 1; site <= 6; ++site)
            harness.settings.setSite(site, names.value(site - 1),
                                     site == withoutAddress ? QString() : u"s%1"_s.arg(site), u"/p%1/"_s.arg(site),
                                     u"u%1"_s.arg(site), u"p%1"_s.arg(site));

        QCOMPARE(harness.summaries(u"x"_s), reports);
        for (const CannedTransfer::Request& request : std::as_const(harness.transfer.requests)) {
            const QString site = request.url.section(u'/', 2, 2).mid(1);
            QCOMPARE(request.url + u' ' + request.account, u"http://s%1/p%1/search.asp u%1:p%1"_s.arg(site));
        }
    }

    // Site 1 has `address`, and its answer fails with `error` if one is given; site 2 answers. An address in another
    // form is refused before anything is sent; only two failures, which the transfer itself reports, end the run.
    void sendsToTheAddressAndEndsOnlyWhatMust_data()
    {
        using Kind = TransferError::Kind;
        QTest::addColumn<QString>("address");
        QTest::addColumn<std::optional<TransferError>>("error");
        // Each URL asked, and each site's summary.
        QTest::addColumn<QStringList>("shown");
        const auto row = [](const char* name, const QString& address, const QStringList& shown,
                            std::optional<TransferError> error = {}) {
            QTest::newRow(name) << address << error << shown;
        };
        const QStringList two{u"http://two/mp3/search.asp"_s, u"Two: 0 hits"_s};
        const QString url = u"http://h:81/mp3/search.asp"_s;
        const auto refused = [&](const QString& why) {
            return QStringList{u"One: not a usable address (%1)"_s.arg(why)} + two;
        };
        row("bare host and port", u"h:81"_s, QStringList{url, u"One: 0 hits"_s} + two);
        row("http://", u"http://h:81"_s, QStringList{url, u"One: 0 hits"_s} + two);
        row("https://", u"https://h"_s, QStringList{u"https://h/mp3/search.asp"_s, u"One: 0 hits"_s} + two);
        row("an account", u"https://ann:pw@h"_s,
            refused(u"an account in it; set the user name and password in Options"_s));
        row("another scheme", u"ftp://h"_s, refused(u"only http:// and https:// addresses are used"_s));
        row("a space", u"h :81"_s, refused(u"white space in it"_s));
        row("a path", u"http://h/mp3"_s, refused(u"a path in it; set the path in Options"_s));
        row("cannot start", u"h:81"_s, {url, u"One: the request could not be sent (bad URL)"_s},
            TransferError{Kind::CannotStart, u"bad URL"_s});
        row("too long", u"h:81"_s, {url, u"One: the answer was too long (over 64 MiB)"_s},
            TransferError{Kind::TooLarge, u"over 64 MiB"_s});
        row("refused connection", u"h:81"_s, QStringList{url, u"One: no answer (connection refused)"_s} + two,
            TransferError{Kind::CouldNotConnect, u"connection refused"_s});
        row("error status", u"h:81"_s, QStringList{url, u"One: the site answered with an error (500)"_s} + two,
            TransferError{Kind::HttpStatus, u"500"_s});
    }

    void sendsToTheAddressAndEndsOnlyWhatMust()
    {
        QFETCH(QString, address);
        QFETCH(std::optional<TransferError>, error);
        QFETCH(QStringList, shown);
        RunHarness<CannedTransfer> harness;
        harness.transfer.answer = [&](const CannedTransfer::Request& request) {
            harness.listener.shown << request.url;
            return request.url.contains(u"//two/"_s) ? Canned{} : Canned{{}, error};
        };
        harness.settings.setSite(1, u"One"_s, address);
        harness.settings.setSite(2, u"Two"_s, u"two"_s);
        harness.summaries(u"x"_s);
        QCOMPARE(harness.listener.shown, shown);
    }
};

QTEST_GUILESS_MAIN(TestSearchRun)
#include "tst_search_run.moc"
