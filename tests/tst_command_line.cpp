#include <csignal>

#include <sys/stat.h>

#include "harness.h"
#include "loopback_site.h"

namespace {

// The real program as a script starts it, with no display of any kind and no settings but those the test names:
// its exit status (-1 for a crash), stdout and stderr as the bytes a terminal would get.
std::tuple<int, QByteArray, QByteArray> tunedrop(const QStringList& arguments, const QString& configHome = {},
                                                 const std::function<void(QProcess&)>& whileRunning = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    const QTemporaryDir nowhere;
    environment.insert(u"XDG_CONFIG_HOME"_s, configHome.isEmpty() ? nowhere.path() : configHome);
    // Where system-wide settings would be looked for, which must never be read.
    environment.insert(u"XDG_CONFIG_DIRS"_s, (configHome.isEmpty() ? nowhere.path() : configHome) + u"/xdg"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + u"/../src/tunedrop"_s, arguments);
    if (whileRunning)
        whileRunning(process);
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsEachCommand_data()
    {
        // CONFIG stands for the settings file, DIR for the folder it lies under, ADDR for the sites' address and CLOSED
        // for a closed port's.
        QTest::addColumn<QString>("arguments");
        // In place of the user's own settings file, if anything: a named pipe, a folder, or a sparse file of 100 GiB;
        // or "beside" for such a file at each place where other settings files are read by other programs.
        QTest::addColumn<QString>("own");
        QTest::addColumn<QStringList>("out");
        // All of stderr; after bad usage only its first line, which the usage text follows.
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("status");
        const auto row = [](const char* name, const QString& arguments, const QStringList& out, const QString& err,
                            int status, const QString& own = {}) {
            QTest::newRow(name) << arguments << own << out << err << status;
        };
        const QString two = u"2\t201\tOther\tArtist\tAlbum"_s;
        const QString failed = u"site 3 (Three): no answer (connection refused)\n"_s;
        const QString hit = u"{\"album\":\"Album\",\"artist\":\"%1\",\"id\":\"%2\",\"site\":%3,\"siteName\":\"%4\","
                            u"\"track\":\"%5\"}"_s;
        const QString summary = u"{\"hits\":%1,\"outcome\":\"%2\",\"reason\":\"%3\",\"site\":%4,\"siteName\":\"%5\"}"_s;
        // Site 4's artist runs on: cut after its 1,024th character, in text and JSON alike.
        const QString tail = QString(992, u'z') + u"\u2026"_s;
        row("text: markup and é as given, tab and line breaks escaped", u"search --config CONFIG x"_s,
            {u"1\t7\t<b>Bold</b> &amp; é\tTab\\there\\\\CR\\r\\nLF\tAlbum"_s, two}, failed, 1);
        row("json: each hit, then its site's summary", u"search --json x --config CONFIG"_s,
            {hit.arg(u"Tab\\there\\\\CR\\r\\nLF"_s, u"7"_s, u"1"_s, u"One"_s, u"<b>Bold</b> &amp; é"_s),
             summary.arg(u"1"_s, u"answered"_s, QString(), u"1"_s, u"One"_s),
             hit.arg(u"Artist"_s, u"201"_s, u"2"_s, u"Two"_s, u"Other"_s),
             summary.arg(u"1"_s, u"answered"_s, QString(), u"2"_s, u"Two"_s),
             summary.arg(u"0"_s, u"failed"_s, u"no answer (connection refused)"_s, u"3"_s, u"Three"_s)},
            failed, 1);
        row("--site asks that site alone", u"search --site 2 x"_s, {two}, {}, 0);
        // What a terminal would obey or a reader could not see is written as a visible escape.
        row("text: control characters escaped", u"search --config CONFIG --site 4 x"_s,
            {u"4\t\\x1b]0;TITLE\\x07\tTrack\\x1b[2J\\x1b[HCLEARED\\x08\\x00\\x7f\t"
             u"\\x9b\\u202e\\u2066\\u2028\\U000e0001\\x1b]8;;http://evil.example/\\x1b\\\\"_s +
             tail + u"\tAlbum"_s},
            {}, 0);
        row("json: C1, format characters and separators escaped too", u"search --json --config CONFIG --site 4 x"_s,
            {hit.arg(u"\\u009b\\u202e\\u2066\\u2028\\udb40\\udc01\\u001b]8;;http://evil.example/\\u001b\\\\"_s + tail,
                     u"\\u001b]0;TITLE\\u0007"_s, u"4"_s, QString(),
                     u"Track\\u001b[2J\\u001b[HCLEARED\\b\\u0000\\u007f"_s),
             summary.arg(u"1"_s, u"answered"_s, QString(), u"4"_s, QString())},
            {}, 0);
        // A UTF-16 page and a settings file may hold lone surrogates, which strict readers refuse: each is U+FFFD.
        // The site's name, 1,100 characters long, is cut in the hit and the summary alike.
        const QString name = u"S\ufffd"_s + QString(1022, u'n') + u"\u2026"_s;
        row("json: lone surrogates as U+FFFD, a long name cut", u"search --json --config DIR/lone.conf x"_s,
            {hit.arg(u"Artist"_s, u"7\ufffd"_s, u"1"_s, name, u"\ufffdT"_s),
             summary.arg(u"1"_s, u"answered"_s, QString(), u"1"_s, name)},
            {}, 0);
        row("51 hits at most", u"search --config CONFIG --site 5 x"_s, QStringList(51, u"5\t9\tTrack\tArtist\tAlbum"_s),
            {}, 0);
        row("details with an account holding @ : / #", u"details --config CONFIG --site 1 101"_s,
            {u"ftp://a%40b%3Ac:p%2Fw%231%3A%40@files.example/mp3/x.mp3"_s}, {}, 0);
        row("details without an FTP link", u"details --config CONFIG --site 2 201"_s, {},
            u"site 2 (Two): details of 201: no FTP link on the details page\n"_s, 1);
        row("a site without a name", u"details --config CONFIG --site 4 1"_s, {},
            u"site 4: details of 1: no FTP link on the details page\n"_s, 1);
        const QStringList sites{u"1\tOne\tADDR\t/one/\ta@b:c"_s, u"2\tTwo\tADDR\t/two/\tbob"_s,
                                u"3\tThree\tCLOSED\t/\t"_s, u"4\t\tADDR\t/four/\t\\x1b]52;c;aGk=\\x07"_s,
                                u"5\tFive\tADDR\t/five/\t"_s};
        row("sites from the user's own settings, without passwords", u"sites"_s, sites, {}, 0);
        row("no other settings file is read", u"sites"_s, sites, {}, 0, u"beside"_s);
        row("unknown command", u"play x"_s, {}, u"tunedrop: unknown command: play"_s, 2);
        row("unknown option", u"search --loud x"_s, {}, u"tunedrop: Unknown option 'loud'."_s, 2);
        row("search without words", u"search"_s, {}, u"tunedrop: search needs the words to search for"_s, 2);
        row("no site 6", u"search --site 6 x"_s, {}, u"tunedrop: --site takes a site number from 1 to 5"_s, 2);
        row("no site 0", u"search --site 0 x"_s, {}, u"tunedrop: --site takes a site number from 1 to 5"_s, 2);
        row("details of two tracks", u"details --config CONFIG --site 1 101 102"_s, {},
            u"tunedrop: details takes --site N and one track ID"_s, 2);
        const auto refused = [&](const char* name, const QString& arguments, const QString& why,
                                 const QString& own = {}) {
            row(name, arguments, {}, u"tunedrop: the settings file %1"_s.arg(why), 2, own);
        };
        refused("a missing settings file", u"sites --config none"_s, u"none does not exist"_s);
        refused("a named pipe", u"sites --config DIR/pipe"_s, u"DIR/pipe is a named pipe, not a file"_s);
        refused("a folder", u"sites --config DIR"_s, u"DIR is a folder, not a file"_s);
        refused("a settings file over 1 MiB", u"sites --config DIR/big.conf"_s,
                u"DIR/big.conf is over 1 MiB, the most Tunedrop reads"_s);
        refused("a named pipe as the user's own", u"sites"_s, u"OWN is a named pipe, not a file"_s, u"pipe"_s);
        refused("a folder as the user's own", u"sites"_s, u"OWN is a folder, not a file"_s, u"folder"_s);
        refused("100 GiB as the user's own", u"sites"_s, u"OWN is over 1 MiB, the most Tunedrop reads"_s, u"big"_s);
        refused("a settings file without a site record", u"sites --config DIR/other.conf"_s,
                u"DIR/other.conf holds no site records"_s);
    }

    void runsEachCommand()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, own);
        QFETCH(QStringList, out);
        QFETCH(QString, err);
        QFETCH(int, status);
        const QMap<std::string, QString> pages{
            {"POST /one/search.asp", resultPage({hitRow(u"7"_s, u"<b>Bold</b> &amp; é"_s, u"Tab\there\\CR\r\nLF"_s)})},
            {"GET /one/mp3info.asp?ID=101", u"<a href=\"x\">Back</a><a href=\"ftp://:@files.example/mp3/x.mp3\">"_s},
            {"POST /two/search.asp", resultPage({hitRow(u"201"_s, u"Other"_s, u"Artist"_s)})},
            {"POST /four/search.asp",
             resultPage({hitRow(u"\x1b]0;TITLE\x07"_s, u"Track\x1b[2J\x1b[HCLEARED\x08\0\x7f"_s,
                                u"\u009b\u202e\u2066\u2028\U000E0001\x1b]8;;http://evil.example/\x1b\\"_s +
                                    QString(1000, u'z'))})},
            {"POST /five/search.asp", resultPage(QStringList(60, hitRow(u"9"_s, u"Track"_s, u"Artist"_s)))},
            {"POST /utf16/search.asp", resultPage({hitRow(u"7"_s + QChar(0xD800), QChar(0xDFFF) + u"T"_s)})}};
        LoopbackSite site;
        site.setHandler([&](const httplib::Request& request, httplib::Response& response) {
            const QString page = pages.value(request.method + ' ' + request.target);
            if (request.target.starts_with("/utf16/"))
                response.set_content(reinterpret_cast<const char*>(page.utf16()), page.size() * 2,
                                     "text/html; charset=utf-16le");
            else
                response.set_content(page.toStdString(), "text/html; charset=utf-8");
        });
        TemporarySettings settings;
        const QString closed = LoopbackSite().address();
        settings.setSite(1, u"One"_s, site.address(), u"/one/"_s, u"a@b:c"_s, u"p/w#1:@"_s);
        settings.setSite(2, u"Two"_s, site.address(), u"/two/"_s, u"bob"_s, u"pw-s3cret"_s);
        settings.setSite(3, u"Three"_s, closed, u"/"_s, {}, u"pw-s3cret"_s);
        settings.setSite(4, {}, site.address(), u"/four/"_s, u"\x1b]52;c;aGk=\x07"_s);
        settings.setSite(5, u"Five"_s, site.address(), u"/five/"_s);
        // Others may read it, until Tunedrop reads it.
        QVERIFY(QFile::setPermissions(settings.fileName(), TemporarySettings::ownerOnly | QFile::ReadOther));
        // A sparse file of 100 GiB, which would crash a parse that came before the size check, a pipe, and a file
        // without a site record, which would read as five empty sites.
        const QString folder = settings.folder.path();
        const auto makeFile = [](const QString& name, const QByteArray& content, qint64 size) {
            QFile file(name);
            QVERIFY(QDir().mkpath(QFileInfo(name).path()) && file.open(QIODevice::WriteOnly) &&
                    file.write(content) > 0 && file.resize(size));
        };
        makeFile(folder + u"/big.conf"_s, "[Site1]\nName=Big\n", 100LL << 30);
        makeFile(folder + u"/other.conf"_s, "[Site6]\nName=Six\n", 17);
        const QByteArray lone = "[Site1]\nPath=/utf16/\nName=S\\xd800" + QByteArray(1098, 'n') + "\nAddr=" +
                                site.address().toUtf8();
        makeFile(folder + u"/lone.conf"_s, lone, lone.size());
        const auto makePipe = [](const QString& name) { return ::mkfifo(QFile::encodeName(name).constData(), 0600); };
        QVERIFY(makePipe(folder + u"/pipe"_s) == 0);
        QVERIFY(own.isEmpty() || own == u"beside"_s || QFile::remove(settings.fileName()));
        QVERIFY(own != u"pipe"_s || makePipe(settings.fileName()) == 0);
        QVERIFY(own != u"folder"_s || QDir().mkpath(settings.fileName()));
        QVERIFY(own != u"big"_s || QFile::link(folder + u"/big.conf"_s, settings.fileName()));
        for (const QString& place : {u"/Tunedrop.conf"_s, u"/xdg/Tunedrop.conf"_s, u"/xdg/Tunedrop/Tunedrop.conf"_s})
            QVERIFY(own != u"beside"_s ||
                    (QDir(folder).mkpath(u"xdg/Tunedrop"_s) && QFile::link(folder + u"/big.conf"_s, folder + place)));
        QString expected = out.isEmpty() ? QString() : out.join(u'\n') + u'\n';
        expected.replace(u"ADDR"_s, site.address()).replace(u"CLOSED"_s, closed);
        err.replace(u"DIR"_s, folder).replace(u"OWN"_s, settings.fileName());
        // These settings are the user's own only where no --config names them, so --config must be heeded.
        const QStringList words =
            arguments.replace(u"CONFIG"_s, settings.fileName()).replace(u"DIR"_s, folder).split(u' ');
        const auto [ranStatus, ranOut, ranErr] = tunedrop(words, words.contains(u"--config"_s) ? QString() : folder);
        QCOMPARE(ranOut, expected.toUtf8());
        QCOMPARE(status == 2 ? ranErr.left(ranErr.indexOf('\n')) : ranErr, err.toUtf8());
        QCOMPARE(ranStatus, status);
        QVERIFY(status != 2 || site.requests().empty());
        const bool narrowed = !words.contains(u"--config"_s) && status != 2;
        QVERIFY(!own.isEmpty() ||
                (QFile::permissions(settings.fileName()) & QFile::ReadOther) == (narrowed ? 0 : QFile::ReadOther));
    }

    // Writing to a pipe nobody reads blocks for good, where the first Ctrl+C cannot be heard: the second ends it.
    void aSecondCtrlCEndsAWriteThatCannotGoOn()
    {
        LoopbackSite site;
        // Far more than a pipe holds.
        site.answerWith(resultPage(QStringList(51, hitRow(u"1"_s, QString(1024, u't'), QString(1024, u'a')))));
        TemporarySettings settings;
        settings.setSite(1, u"One"_s, site.address());
        QProcess program, unread;
        program.setStandardOutputProcess(&unread);
        unread.start(u"sleep"_s, {u"600"_s});
        program.start(QCoreApplication::applicationDirPath() + u"/../src/tunedrop"_s,
                      {u"search"_s, u"--config"_s, settings.fileName(), u"x"_s});
        QVERIFY(program.waitForStarted());
        const auto pendingOrBlocked = [&](const QString& file) {
            QFile proc(u"/proc/%1/%2"_s.arg(program.processId()).arg(file));
            return proc.open(QIODevice::ReadOnly) ? proc.readAll() : QByteArray();
        };
        // Blocked in a write to standard output.
        QTRY_VERIFY_WITH_TIMEOUT(pendingOrBlocked(u"syscall"_s).startsWith("1 0x1 "), 60'000);
        ::kill(pid_t(program.processId()), SIGINT);
        // The first has been taken, so that the second is not merged into it.
        QTRY_VERIFY_WITH_TIMEOUT(pendingOrBlocked(u"status"_s).contains("ShdPnd:\t0000000000000000"), 60'000);
        ::kill(pid_t(program.processId()), SIGINT);
        QVERIFY(program.waitForFinished(60'000));
        unread.kill();
        unread.waitForFinished();
        QCOMPARE(program.exitCode(), 130);
    }

    // Three sites, each holding its answer until the site after it has been asked too, so that a program asking
    // them one by one never gets past the first. Then they answer last to first, or site 1 alone before Ctrl+C;
    // site 2 may be a closed port. The hits are listed in site order all the same. The words keep the window's rule:
    // cut at runs of white space, the first 20 sent, each percent-encoded and joined with "+"; the request is the
    // window's to the byte.
    void asksEverySiteAtOnceAndListsThemInOrder_data()
    {
        QTest::addColumn<bool>("middleCloses");
        QTest::addColumn<bool>("interrupt");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<int>("status");
        const auto hit = [](int site) { return u"%1\t%1\tT\tA\tAlbum"_s.arg(site); };
        QTest::newRow("answered last to first") << false << false << QStringList{hit(1), hit(2), hit(3)} << 0;
        QTest::newRow("a failing site between two") << true << false << QStringList{hit(1), hit(3)} << 1;
        // A run that went on after Ctrl+C would list the other sites, or report their time-out.
        QTest::newRow("Ctrl+C while the others wait") << false << true << QStringList{hit(1)} << 130;
    }

    void asksEverySiteAtOnceAndListsThemInOrder()
    {
        QFETCH(bool, middleCloses);
        QFETCH(bool, interrupt);
        QFETCH(QStringList, out);
        QFETCH(int, status);
        LoopbackSite sites[3];
        TemporarySettings settings;
        for (int site = 1; site <= 3; ++site) {
            LoopbackSite& loopback = sites[site - 1];
            loopback.answerWith(resultPage({hitRow(QString::number(site), u"T"_s, u"A"_s)}));
            loopback.hold();
            const bool closed = middleCloses && site == 2;
            settings.setSite(site, u"S%1"_s.arg(site), closed ? LoopbackSite().address() : loopback.address());
        }
        QStringList search{u"search"_s, u"--config"_s, settings.fileName(),
                           u"café"_s,   u"R&B=1+2"_s,  u" and\tthe\u00a0 night "_s};
        for (int word = 6; word <= 25; ++word)
            search << u"w%1"_s.arg(word);
        const auto [ranStatus, ranOut, ranErr] = tunedrop(search, {}, [&](QProcess& process) {
            for (int site : {3, 2, 1}) {
                if (middleCloses && site == 2)
                    continue;
                QTRY_VERIFY_WITH_TIMEOUT(sites[site - 1].requests().size() == 1, 60'000);
            }
            if (interrupt) {
                sites[0].hold(false);
                QTRY_VERIFY_WITH_TIMEOUT(process.peek(1 << 20).count('\n') == 1, 60'000);
                ::kill(pid_t(process.processId()), SIGINT);
                return;
            }
            for (int site : {3, 2, 1})
                sites[site - 1].hold(false);
        });
        QCOMPARE(ranOut, (out.join(u'\n') + u'\n').toUtf8());
        QCOMPARE(ranStatus, status);
        QCOMPARE(ranErr, middleCloses ? "site 2 (S2): no answer (connection refused)\n"_ba : QByteArray());
        QCOMPARE(sites[0].requests().at(0), "POST /mp3/search.asp album=caf%C3%A9+R%26B%3D1%2B2+and+the+night+" +
                                                search.mid(6, 15).join(u'+').toStdString() +
                                                "&Sort=ID | application/x-www-form-urlencoded | Quillfen's MP3 Client");
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
