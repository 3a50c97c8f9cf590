#include <csignal>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"
#include "loopback_site.h"

namespace {

// The real program as a script starts it, with no display of any kind and no settings but those the test names:
// its exit status (-1 for a crash), stdout and stderr as the bytes a terminal would get. Last words ">FILE",
// "2>FILE" and ">&-" send either elsewhere, or close stdout, as a shell would.
std::tuple<int, QByteArray, QByteArray> tunedrop(QStringList arguments, const QString& configHome = {},
                                                 const std::function<void(QProcess&)>& whileRunning = {})
{
    QProcess process;
    std::vector<std::pair<int, QByteArray>> redirections;
    while (!arguments.isEmpty() && (arguments.last().startsWith(u'>') || arguments.last().startsWith(u"2>"_s))) {
        const QString redirection = arguments.takeLast();
        const int descriptor = redirection.startsWith(u'2') ? STDERR_FILENO : STDOUT_FILENO;
        redirections.emplace_back(descriptor, redirection.mid(descriptor).toLocal8Bit());
    }
    // After the fork nothing may allocate, as the loopback sites' threads may hold the allocator's lock.
    process.setChildProcessModifier([redirections] {
        for (const auto& [descriptor, file] : redirections) {
            ::close(descriptor);
            if (file != "&-") // takes the lowest free descriptor, the one just closed
                ::open(file.constData(), O_WRONLY);
        }
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"QT_LOGGING_RULES"_s})
        environment.remove(name);
    const QTemporaryDir nowhere;
    environment.insert(u"XDG_CONFIG_HOME"_s, configHome.isEmpty() ? nowhere.path() : configHome);
    // Where system-wide settings would be looked for, which must never be read.
    environment.insert(u"XDG_CONFIG_DIRS"_s, (configHome.isEmpty() ? nowhere.path() : configHome) + u"/xdg"_s);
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
        // The user's own words are escaped like a site's.
        row("unknown command", u"play\x1b[2J x"_s, {}, u"tunedrop: unknown command: play\\x1b[2J"_s, 2);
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
        refused("a missing settings file", u"sites --config none\a"_s, u"none\\x07 does not exist"_s);
        refused("a named pipe", u"sites --config DIR/pipe"_s, u"DIR/pipe is a named pipe, not a file"_s);
        refused("a folder", u"sites --config DIR"_s, u"DIR is a folder, not a file"_s);
        refused("a settings file over 1 MiB", u"sites --config DIR/big.conf"_s,
                u"DIR/big.conf is over 1 MiB, the most Tunedrop reads"_s);
        refused("a named pipe as the user's own", u"sites"_s, u"OWN is a named pipe, not a file"_s, u"pipe"_s);
        refused("a folder as the user's own", u"sites"_s, u"OWN is a folder, not a file"_s, u"folder"_s);
        refused("100 GiB as the user's own", u"sites"_s, u"OWN is over 1 MiB, the most Tunedrop reads"_s, u"big"_s);
        refused("a settings file without a site record", u"sites --config DIR/other.conf"_s,
                u"DIR/other.conf holds no site records"_s);
        row("a file of site 5 alone", u"search --config DIR/five.conf --site 5 x"_s, {u"5"_s + two.mid(1)}, {}, 0);
        row("a file of site 5 alone, listed", u"sites --config DIR/five.conf"_s, {u"5\tFive\tADDR\t/two/\t"_s}, {}, 0);
        row("output to a full disk", u"search --site 2 x >/dev/full"_s, {},
            u"tunedrop: cannot write the output: No space left on device\n"_s, 1);
        row("output closed", u"sites >&-"_s, {}, u"tunedrop: cannot write the output: Bad file descriptor\n"_s, 1);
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
        const QByteArray lone =
            "[Site1]\nPath=/utf16/\nName=S\\xd800" + QByteArray(1098, 'n') + "\nAddr=" + site.address().toUtf8();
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
        const QByteArray five = "[Site5]\nName=Five\nPath=/two/\nAddr=" + site.address().toUtf8();
        makeFile(folder + u"/five.conf"_s, five, five.size());
        QString expected = out.isEmpty() ? QString() : out.join(u'\n') + u'\n';
        expected.replace(u"ADDR"_s, site.address()).replace(u"CLOSED"_s, closed);
        err.replace(u"DIR"_s, folder).replace(u"OWN"_s, settings.fileName());
        // These settings are the user's own only where no --config names them, so --config must be heeded.
        const QStringList words =
            arguments.replace(u"CONFIG"_s, settings.fileName()).replace(u"DIR"_s, folder).split(u' ');
        const auto [ranStatus, ranOut, ranErr] = tunedrop(words, words.contains(u"--config"_s) ? QString() : folder);
        // Sites end in no set order, and the order of their blocks is checked where the test sets it.
        const auto sortedLines = [](const QByteArray& text) {
            QList<QByteArray> lines = text.split('\n');
            std::sort(lines.begin(), lines.end());
            return lines;
        };
        QCOMPARE(sortedLines(ranOut), sortedLines(expected.toUtf8()));
        QCOMPARE(status == 2 ? ranErr.left(ranErr.indexOf('\n')) : ranErr, err.toUtf8());
        QCOMPARE(ranStatus, status);
        QVERIFY(status != 2 || site.requests().empty());
        const bool narrowed = !words.contains(u"--config"_s) && status != 2;
        QVERIFY(!own.isEmpty() ||
                (QFile::permissions(settings.fileName()) & QFile::ReadOther) == (narrowed ? 0 : QFile::ReadOther));
    }

    // Writing to a pipe nobody reads blocks for good, where the event loop cannot hear Ctrl+C: it ends all the same.
    void ctrlCEndsAWriteThatCannotGoOn()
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
        const auto blocked = [&] {
            QFile proc(u"/proc/%1/syscall"_s.arg(program.processId()));
            return proc.open(QIODevice::ReadOnly) ? proc.readAll() : QByteArray();
        };
        // Blocked in a write to standard output.
        QTRY_VERIFY_WITH_TIMEOUT(blocked().startsWith("1 0x1 "), 60'000);
        ::kill(pid_t(program.processId()), SIGINT);
        QVERIFY(program.waitForFinished(60'000));
        unread.kill();
        unread.waitForFinished();
        QCOMPARE(program.exitCode(), 130);
    }

    // Site 1 is silent while site 2 answers, with standard output and error on a terminal. The status line names
    // site 1 with its name escaped, is taken off before each block, and is gone once the last block is out; with
    // --json it never shows. In a pipe it never shows either, which every stderr the other tests compare holds.
    void showsProgressOnATerminal_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("text") << false;
        QTest::newRow("json") << true;
    }

    void showsProgressOnATerminal()
    {
        QFETCH(bool, json);
        LoopbackSite sites[2];
        TemporarySettings settings;
        for (int site = 1; site <= 2; ++site) {
            sites[site - 1].answerWith(resultPage({hitRow(QString::number(site), u"T"_s, u"A"_s)}));
            settings.setSite(site, u"S%1\x1b"_s.arg(site), sites[site - 1].address());
        }
        sites[0].hold();
        int terminal = -1, slave = -1;
        QVERIFY(::openpty(&terminal, &slave, nullptr, nullptr, nullptr) == 0);
        QVERIFY(::fcntl(terminal, F_SETFL, O_NONBLOCK) == 0);
        QByteArray shown;
        const auto readShown = [&] {
            char buffer[4096];
            for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
                shown.append(buffer, got);
            return shown;
        };
        const QString path = QString::fromLocal8Bit(::ttyname(slave));
        QStringList search{u"search"_s, u"--config"_s, settings.fileName(), u"x"_s, u">"_s + path, u"2>"_s + path};
        if (json)
            search.insert(1, u"--json"_s);
        const auto [ranStatus, ranOut, ranErr] = tunedrop(search, {}, [&](QProcess&) {
            QTRY_VERIFY_WITH_TIMEOUT(readShown().contains(json ? "\"hits\":1" : "2\t2\tT"), 60'000);
            if (!json)
                QTRY_VERIFY_WITH_TIMEOUT(readShown().contains("1 of 2 sites done; asking site 1 (S1\\x1b), "), 60'000);
            sites[0].hold(false);
        });
        readShown();
        ::close(slave);
        ::close(terminal);
        QCOMPARE(ranStatus, 0);
        QCOMPARE(shown.contains("\x1b[K2\t2\tT") && shown.endsWith("\x1b[K1\t1\tT\tA\tAlbum\r\n"), !json);
        QCOMPARE(shown.contains("\x1b[K"), !json);
    }

    // Three sites, each holding its answer until the test lets it go, so that a program asking them one by one never
    // gets past the first. They are let go one at a time, each once the lines of the one before are out, so that
    // each site's block must come whole as soon as it ends, while the sites still held are silent; Ctrl+C ends a run
    // with sites still held. Site 2 may be a closed port. The words keep the window's rule: cut at runs of white
    // space, the first 20 sent, each percent-encoded and joined with "+"; the request is the window's to the byte.
    void listsEachSiteAsSoonAsItEnds_data()
    {
        QTest::addColumn<QList<int>>("answering");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("middleCloses");
        QTest::addColumn<int>("status");
        QTest::newRow("site 1 silent while 2 and 3 answer") << QList<int>{2, 3, 1} << false << false << 0;
        QTest::newRow("json: whole blocks, in the order sites end") << QList<int>{3, 1, 2} << true << false << 0;
        QTest::newRow("a failing site between two") << QList<int>{3, 1} << false << true << 1;
        // A run that went on after Ctrl+C would wait for the others, or report their time-out.
        QTest::newRow("Ctrl+C while the others wait") << QList<int>{1} << false << false << 130;
    }

    void listsEachSiteAsSoonAsItEnds()
    {
        QFETCH(QList<int>, answering);
        QFETCH(bool, json);
        QFETCH(bool, middleCloses);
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
        const auto block = [json](int site) {
            return (json ? u"{\"album\":\"Album\",\"artist\":\"A\",\"id\":\"%1\",\"site\":%1,\"siteName\":\"S%1\","
                           u"\"track\":\"T\"}\n{\"hits\":1,\"outcome\":\"answered\",\"reason\":\"\",\"site\":%1,"
                           u"\"siteName\":\"S%1\"}\n"_s
                         : u"%1\t%1\tT\tA\tAlbum\n"_s)
                .arg(site)
                .toUtf8();
        };
        QStringList search{u"search"_s, u"--config"_s, settings.fileName(),
                           u"café"_s,   u"R&B=1+2"_s,  u" and\tthe\u00a0 night "_s};
        for (int word = 6; word <= 25; ++word)
            search << u"w%1"_s.arg(word);
        if (json)
            search << u"--json"_s;
        QByteArray expected, mapped;
        const auto [ranStatus, ranOut, ranErr] = tunedrop(search, {}, [&](QProcess& process) {
            for (int site : {3, 2, 1}) {
                if (!middleCloses || site != 2)
                    QTRY_VERIFY_WITH_TIMEOUT(sites[site - 1].requests().size() == 1, 60'000);
            }
            // While the sites hold their answers the transfer is live, and nothing of a window may be mapped.
            QFile maps(u"/proc/%1/maps"_s.arg(process.processId()));
            mapped = maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
            for (int site : answering) {
                sites[site - 1].hold(false);
                expected += block(site);
                QTRY_COMPARE_WITH_TIMEOUT(process.peek(1 << 20), expected, 60'000);
            }
            if (status == 130)
                ::kill(pid_t(process.processId()), SIGINT);
        });
        static const QRegularExpression window(u"/lib(Qt6Gui|Qt6Widgets|xcb)"_s);
        QVERIFY(mapped.contains("/libcurl") && !window.match(QString::fromLatin1(mapped)).hasMatch());
        QCOMPARE(ranOut, expected);
        QCOMPARE(ranStatus, status);
        QCOMPARE(ranErr, middleCloses ? "site 2 (S2): no answer (connection refused)\n"_ba : QByteArray());
        QCOMPARE(sites[0].requests().at(0), "POST /mp3/search.asp album=caf%C3%A9+R%26B%3D1%2B2+and+the+night+" +
                                                search.mid(6, 15).join(u'+').toStdString() +
                                                "&Sort=ID | application/x-www-form-urlencoded | Quillfen's MP3 Client");
    }

    // Without a command the program replaces itself with the window program, whose first frame the minimal platform
    // writes to the working folder: the process that shows it must be the one started, now running that program.
    void becomesTheWindowInTheSameProcess_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no arguments") << QStringList{};
        // The platform they name replaces the environment's, so they must reach the window.
        QTest::newRow("only the window's own options")
            << QStringList{u"--platform"_s, u"minimal"_s, u"-style=Fusion"_s, u"-reverse"_s};
    }

    void becomesTheWindowInTheSameProcess()
    {
        QFETCH(QStringList, arguments);
        const QTemporaryDir folder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, arguments.isEmpty() ? u"minimal"_s : u"offscreen"_s);
        environment.insert(u"QT_DEBUG_BACKINGSTORE"_s, u"1"_s);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path());
        process.start(QCoreApplication::applicationDirPath() + u"/../src/tunedrop"_s, arguments);
        const QString frame = folder.filePath(u"output0000.png"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(frame), 60'000);
        QCOMPARE(QFileInfo(QFile::symLinkTarget(u"/proc/%1/exe"_s.arg(process.processId()))).fileName(),
                 u"tunedrop-window"_s);
        process.kill();
        process.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
