#include "demo_site.h"
#include "harness.h"
#include "loopback_site.h"

using Run = RunHarness<NetworkModule>;
using httplib::Request;
using httplib::Response;
using std::chrono::milliseconds;

namespace {

// A size cap of 1 MiB; and as a user trusts a private authority by adding it to the system store, the tests trust
// theirs.
TransferConfig limits(milliseconds inactivity = std::chrono::seconds(60),
                      milliseconds deadline = std::chrono::seconds(180))
{
    return {inactivity, deadline, qsizetype(1) << 20, TransferConfig().headerLimit, QFINDTESTDATA("tls/authority.pem")};
}

void challenge(Response& response, const std::string& header = "Basic realm=\"members\"")
{
    response.status = 401;
    response.set_header("WWW-Authenticate", header);
}

} // namespace

// The real transfer against sites on the loopback interface: what a fetch reads and sends, and sites that misbehave
// or cannot be trusted, each of which ends its own site alone while the plain site asked after it still answers.
class TestLoopbackSites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_next.answerWith(u"<TR><TR>"_s);
        m_asking.setHandler([](const Request& request, Response& response) {
            if (!request.has_header("Authorization"))
                challenge(response);
        });
        // The program's own limit, which rows that wait shorten; the program is built with TransferConfig().
        QCOMPARE(TransferConfig().inactivity, std::chrono::seconds(60));
    }

    // What a site's answer comes to, under the given limits: the first row its page lists, and its report; the
    // plain site asked after it still answers. The user cancels the hit, so "cancelled" shows that the page was read.
    // Neither the path nor the port can take a request anywhere but to the site's own address: OWN, ELSEWHERE and
    // RAW stand for the site's host and port, another site's and those of a server of another protocol.
    void showsWhatEachSiteGave_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("report");
        // Without one, the site holds the request unanswered.
        QTest::addColumn<LoopbackSite::Handler>("handler");
        QTest::addColumn<TransferConfig>("config");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path");
        const auto row = [](const char* name, const QString& listed, const QString& report,
                            const LoopbackSite::Handler& handler, const TransferConfig& config = limits(),
                            const QString& address = u"OWN"_s, const QString& path = u"/mp3/"_s) {
            QTest::newRow(name) << listed << report << handler << config << address << path;
        };
        // The parts of the body, each written on its own with a pause after it, until the client hangs up. The test
        // server packs text types, and so would send them all at once.
        const auto serving = [](const std::string& type, const QByteArrayList& parts, int status = 200,
                                milliseconds pause = milliseconds(20)) {
            return [=](const Request&, Response& response) {
                response.status = status;
                response.set_chunked_content_provider(type, [=](size_t, httplib::DataSink& sink) {
                    // Pacing the parts, not waiting for anything.
                    for (qsizetype i = 0; i < parts.size() && sink.write(parts[i].data(), size_t(parts[i].size())); ++i)
                        std::this_thread::sleep_for(pause);
                    sink.done();
                    return true;
                });
            };
        };
        // Every challenge anew, with the realm or nonce numbered between the two parts of the header.
        const auto challenging = [](const std::string& before, const std::string& after) {
            return [=, count = std::make_shared<std::atomic<int>>()](const Request&, Response& response) {
                challenge(response, before + std::to_string(++*count) + after);
            };
        };
        // A page of one hit, whose track is what comes between the two.
        const QByteArray before = "<TR><TR><TD>ID=1\"><TD>000000>", after = "<BR><TD>000000>b<BR><TD>000000>c<BR>";
        const QByteArray page = before + "a" + after;
        const auto hit = [](const QString& track) { return u"1\t"_s + track + u"\tb\tc"_s; };
        const QString cancelled = u"One: cancelled"_s, refused = u"One: the account was refused (401)"_s;
        // In ISO-8859-15, unlike the fallback, 0xA4 is the euro sign.
        row("charset named in capitals", hit(u"€"_s), cancelled,
            serving("text/html; Charset=ISO-8859-15", {before + "\xA4" + after}));
        // Cut as text, not as bytes.
        row("a charset that writes ASCII in two bytes", hit(u"é"_s), cancelled,
            serving("text/html; charset=UTF-16LE",
                    {QStringEncoder(QStringEncoder::Utf16LE).encode(QString::fromUtf8(before + "é" + after))}));
        row("invalid utf-8 without a charset", hit(u"€ café"_s), cancelled,
            serving("text/html", {before + "\x80 caf\xE9" + after}));
        row("invalid byte after 64 KiB", hit(u"é"_s), cancelled,
            serving("text/html", {QByteArray(70000, ' ') + before + "\xE9" + after}));
        row("NUL bytes kept", hit(u"a\0b\u00FF"_s), cancelled,
            serving("text/html", {before + QByteArray("a\0b\xFF", 4) + after}));
        // Paced over 900 ms in all, but never 700 ms without a byte.
        row("utf-8 split across packets, trickled within the inactivity limit", hit(u"Mötley €"_s), cancelled,
            serving("application/octet-stream", {before + "M\xC3", "\xB6tley \xE2\x82", "\xAC" + after}, 200,
                    milliseconds(300)),
            limits(milliseconds(700)));
        row("exactly the size cap", hit(u"a"_s), cancelled,
            serving("text/html", {page + QByteArray((1 << 20) - page.size(), ' ')}));
        row("one byte over the size cap", {}, u"One: the answer was too long (over 1 MiB)"_s,
            serving("text/html", {page + QByteArray((1 << 20) + 1 - page.size(), ' ')}));
        row("an error status over a page of hits", hit(u"a"_s), cancelled, serving("text/html", {page}, 500));
        row("a bad request", {}, u"One: the site answered with an error (400)"_s, serving("text/html", {}, 400));
        row("the account, then a redirect to its own page", hit(u"a"_s), cancelled,
            [=](const Request& request, Response& response) {
                if (!request.has_header("Authorization"))
                    return challenge(response);
                request.path == "/mp3/search.asp" ? response.set_redirect("/mp3/results.asp")
                                                  : response.set_content(page.toStdString(), "text/html");
            });
        // The short page, then the connection closes.
        row("an enormous announced length", hit(u"a"_s), cancelled, [=](const Request&, Response& response) {
            response.set_content_provider(1'000'000'000'000'000, "text/html", [=](size_t, size_t, auto& sink) {
                sink.write(page.constData(), size_t(page.size()));
                return false;
            });
        });
        row("a redirect to https", {}, u"One: no answer (connection refused)"_s,
            [](const Request&, Response& response) { response.set_redirect("https://127.0.0.1:1/"); });
        row("a redirect to itself", {}, u"One: a redirect was refused (a redirect loop)"_s,
            [](const Request& request, Response& response) { response.set_redirect(request.target); });
        row("a new realm every time", {}, refused, challenging("Basic realm=\"r", "\""));
        row("a stale nonce every time", {}, refused,
            challenging("Digest realm=\"r\", nonce=\"n", "\", qop=\"auth\", stale=true"));
        // The account goes to the site that asks, never to another host or port it then redirects to; that one's
        // challenge is the first of its own.
        const auto redirect = [this](const std::string& host) {
            return [this, host](const Request& request, Response& response) {
                if (!request.has_header("Authorization"))
                    return challenge(response);
                response.set_redirect("http://" + host + ':' + std::to_string(m_asking.port()) + request.target, 307);
            };
        };
        const QString unanswered = u"One: the site answered with an error (401)"_s;
        row("a redirect to another host that asks", {}, unanswered, redirect("localhost"));
        row("a redirect to another port that asks", {}, unanswered, redirect("127.0.0.1"));
        row("headers past the limit", {}, u"One: the answer was too long (headers over 256 KiB)"_s,
            [](const Request&, Response& response) {
                for (int line = 0; line < 270; ++line)
                    response.set_header("X-Pad-" + std::to_string(line), std::string(1024, 'p'));
            });
        // Capped far past the limit, so that a client that never stops cannot hang the test.
        row("an endless body under the program's own limits", {}, u"One: the answer was too long (over 64 MiB)"_s,
            serving("text/html", QByteArrayList(4096, QByteArray(64 << 10, 'x')), 200, {}), TransferConfig());
        // What arrived of an answer cut off is no page: its hit is not listed.
        row("a page, then a trickle past the deadline", {}, u"One: too slow"_s,
            serving("application/octet-stream", QByteArrayList{page} + QByteArrayList(100, "x")),
            limits(std::chrono::seconds(60), milliseconds(500)));
        row("silent until the time-out", {}, u"One: no answer in time"_s, {}, limits(milliseconds(500)));
        const auto plain = serving("text/html", {page});
        const QString badPath = u"One: not a usable path (set it in Options)"_s;
        row("a path naming another host", {}, badPath, plain, limits(), u"OWN"_s, u"@ELSEWHERE/"_s);
        row("a path of another host", {}, badPath, plain, limits(), u"OWN"_s, u"//ELSEWHERE/"_s);
        row("a path that joins the host", {}, badPath, plain, limits(), u"h"_s, u"ost.invalid/"_s);
        row("a path with a fragment", {}, badPath, plain, limits(), u"OWN"_s, u"/mp3#/"_s);
        const QString outOfRange = u"One: not a usable address (a port out of range; set it in Options)"_s;
        row("a port out of range", {}, outOfRange, plain, limits(), u"localhost:99999"_s);
        row("port 0", {}, outOfRange, plain, limits(), u"localhost:0"_s);
        row("an answer without a status line", {}, u"One: not an HTTP answer"_s, plain, limits(), u"RAW"_s);
        // Asked, where nothing listens.
        const QString refusedConnection = u"One: no answer (connection refused)"_s;
        row("an IPv6 address", {}, refusedConnection, plain, limits(), u"[::1]"_s);
        row("an IPv6 address with a scheme and port", {}, refusedConnection, plain, limits(), u"http://[::1]:1"_s);
    }

    void showsWhatEachSiteGave()
    {
        QFETCH(QString, listed);
        QFETCH(QString, report);
        QFETCH(LoopbackSite::Handler, handler);
        QFETCH(TransferConfig, config);
        QFETCH(QString, address);
        QFETCH(QString, path);
        LoopbackSite site, raw(std::make_unique<RawServer>("<TR><TR><TD>ID=1\"><TD>000000>a<BR>\r\n"));
        site.setHandler(handler);
        site.hold(!handler);
        Run run(config);
        run.settings.setSite(1, u"One"_s, address.replace(u"OWN"_s, site.address()).replace(u"RAW"_s, raw.address()),
                             path.replace(u"ELSEWHERE"_s, m_asking.address()), u"ann"_s, u"pw"_s);
        run.settings.setSite(2, u"Next"_s, m_next.address());
        run.listener.answers = {Answer::Cancel};
        QCOMPARE(run.summaries(u"x"_s), QStringList({report, u"Next: 0 hits"_s}));
        // A site that challenges every answer anew gets the account once, or once more while it says no; a site
        // that redirects to itself is asked once; an address or path refused asks none.
        QVERIFY(site.requests().size() <= (report.contains(u"usable"_s) ? 0 : 3));
        const RunEvent first = run.listener.events.value(0);
        QCOMPARE(first.kind == RunEvent::Kind::Listed ? first.text : QString(), listed);
    }

    void asksASiteOnlyOverATrustedCertificate_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("report");
        // The first prompt, the FTP URL of the wanted hit, and what reached the site: each request with its Referer,
        // whether it had a body and whether it carried the account.
        QTest::addColumn<QStringList>("shown");
        const QString hit = u"105\tNobody's Harbour\tMarlow Finch\tNobody's Harbour"_s;
        const QString url =
            u"ftp://guest:demo@localhost/mp3/Marlow%20Finch/Nobody%27s%20Harbour/01%20-%20Nobody%27s%20Harbour.mp3"_s;
        const QString search = u"POST /mp3/search.asp | Quillfen's MP3 Client"_s;
        const QString details = u"GET /mp3/mp3info.asp | Quillfen's MP3 Client | no body"_s;
        const QString with = u" | with the account"_s, reason = u"Secure: certificate not trusted (%1)"_s;
        QTest::newRow("trusted") << u"trusted"_s << u"Secure: cancelled"_s
                                 << QStringList{hit, url, search, search + with, details, details + with};
        QTest::newRow("self-signed") << u"self-signed"_s << reason.arg(u"unknown authority"_s) << QStringList();
        QTest::newRow("from an unknown authority")
            << u"unknown-authority"_s << reason.arg(u"unknown authority"_s) << QStringList();
        // Nothing goes over plain HTTP, not even the request the site redirects.
        QTest::newRow("redirecting to plain http")
            << u"trusted"_s << u"Secure: a redirect was refused (to a less safe address)"_s << QStringList{search};
        QTest::newRow("expired") << u"expired"_s << reason.arg(u"expired"_s) << QStringList();
        QTest::newRow("for another name")
            << u"other-name"_s << reason.arg(u"issued for another name"_s) << QStringList();
    }

    // The demo site, behind an account, over TLS: search, details and the account go over a trusted certificate
    // alone; any other ends its site, with the reason, before anything is sent. Only HTTP/1.1 is offered, so that no
    // HTTP/2 frame, nor a flood of them, can reach the program, and no header line of libcurl's own goes out.
    void asksASiteOnlyOverATrustedCertificate()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, report);
        QFETCH(QStringList, shown);
        // What reached the site, and the protocols each client offered, in the wire form of the TLS extension.
        struct Seen
        {
            std::mutex mutex;
            QStringList sent;
            std::vector<std::string> offers;
        } seen;
        const auto noteOffer = [](SSL*, const unsigned char**, unsigned char*, const unsigned char* offered,
                                  unsigned int length, void* seen) {
            const std::lock_guard lock(static_cast<Seen*>(seen)->mutex);
            static_cast<Seen*>(seen)->offers.emplace_back(reinterpret_cast<const char*>(offered), length);
            return SSL_TLSEXT_ERR_NOACK;
        };
        // Its certificates were made by tls/make-certificates.
        const std::string chain = QFINDTESTDATA(u"tls/%1.pem"_s.arg(certificate)).toStdString();
        const std::string key = QFINDTESTDATA("tls/server.key").toStdString();
        auto server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& context) {
            SSL_CTX_set_alpn_select_cb(&context, noteOffer, &seen);
            return SSL_CTX_use_certificate_chain_file(&context, chain.c_str()) == 1 &&
                   SSL_CTX_use_PrivateKey_file(&context, key.c_str(), SSL_FILETYPE_PEM) == 1;
        });
        demosite::registerDemoSite(*server, {demosite::DemoSiteAccount{"guest", "demo"}, nullptr});
        server->set_pre_routing_handler([&](const Request& request, Response& response) {
            const std::lock_guard lock(seen.mutex);
            seen.sent << QString::fromStdString(request.method + ' ' + request.path + " | " +
                                                request.get_header_value("Referer") +
                                                (request.has_header("Content-Length") ? "" : " | no body") +
                                                (request.has_header("Authorization") ? " | with the account" : ""));
            for (const char* added : {"Accept", "User-Agent", "Expect"})
                seen.sent.last() += request.has_header(added) ? u" | "_s + QLatin1StringView(added) : QString();
            // To the plain site, which would answer.
            if (!report.contains(u"less safe"_s))
                return httplib::Server::HandlerResponse::Unhandled;
            response.set_redirect("http://" + m_next.address().toStdString() + request.path);
            return httplib::Server::HandlerResponse::Handled;
        });
        LoopbackSite secure(std::move(server));
        Run run(limits());
        run.settings.setSite(1, u"Secure"_s, u"https://"_s + secure.address(), u"/mp3/"_s, u"guest"_s, u"demo"_s);
        run.settings.setSite(2, u"Plain"_s, m_next.address());
        run.listener.answers = {Answer::Yes, Answer::Cancel};

        QCOMPARE(run.summaries(u"harbour"_s), QStringList({report, u"Plain: 0 hits"_s}));
        const std::lock_guard lock(seen.mutex);
        QStringList told;
        for (const RunEvent& event : std::as_const(run.listener.events)) {
            if (event.kind == RunEvent::Kind::Asked || event.kind == RunEvent::Kind::FtpUrl)
                told << event.text;
        }
        QCOMPARE(told.mid(0, shown.isEmpty() ? 0 : 2) + seen.sent, shown);
        QVERIFY(!seen.offers.empty());
        for (const std::string& offer : seen.offers)
            QCOMPARE(offer, std::string("\x08http/1.1"));
    }

    // Without a whole network module the program still runs, and says what is wrong where a site's reason goes,
    // rather than ending with a signal at the first request.
    void namesADamagedNetworkModule_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QString>("reason");
        QFile file(NetworkModule::installedFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        QTest::newRow("missing") << QByteArray() << u"not found"_s;
        QTest::newRow("no library") << "junk"_ba << u"file too short"_s;
        QTest::newRow("cut short") << whole.first(5120) << u"damaged: cut short at 5120 bytes"_s;
        // No library has the function it calls under the changed name.
        QTest::newRow("a symbol missing") << QByteArray(whole).replace("curl_multi_init", "curl_multi_tini")
                                          << u"undefined symbol: curl_multi_tini, version CURL_OPENSSL_4"_s;
    }

    void namesADamagedNetworkModule()
    {
        QFETCH(QByteArray, module);
        QFETCH(QString, reason);
        const QTemporaryDir folder;
        const QString fileName = folder.filePath(u"libtunedrop_network.so"_s);
        QFile file(fileName);
        QVERIFY(module.isNull() || (file.open(QIODevice::WriteOnly) && file.write(module) && file.flush()));
        Run run(limits(), fileName);
        run.settings.setSite(1, u"One"_s, m_next.address());
        QCOMPARE(run.summaries(u"x"_s),
                 QStringList{u"One: network module could not be loaded: %1 (%2)"_s.arg(fileName, reason)});
    }

    // With the fetch log at debug level, neither the site's account nor the proxy's reaches the log in any form,
    // and an empty account is never offered. The proxy, as a proxy may, asks for the site's account itself.
    void keepsAccountsOutOfTheLog_data()
    {
        // NAME=VALUE, with ADDRESS for the proxy's host and port.
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("report");
        QTest::newRow("an account in http_proxy")
            << u"http_proxy=http://proxyman:SECRET@ADDRESS"_s << u"SECRET"_s << u"One: 0 hits"_s;
        QTest::newRow("an account in ALL_PROXY, without a scheme")
            << u"ALL_PROXY=proxyman:SECRET@ADDRESS"_s << u"SECRET"_s << u"One: 0 hits"_s;
        QTest::newRow("an empty account")
            << u"http_proxy=http://ADDRESS"_s << QString() << u"One: the site answered with an error (401)"_s;
    }

    void keepsAccountsOutOfTheLog()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, password);
        QFETCH(QString, report);
        static QStringList logged;
        logged.clear();
        const QByteArrayList variable = proxy.replace(u"ADDRESS"_s, m_asking.address()).toUtf8().split('=');
        qputenv(variable[0].constData(), variable[1]);
        QLoggingCategory::setFilterRules(u"tunedrop.fetch.debug=true"_s);
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) { logged << line; });
        Run run(limits());
        run.settings.setSite(1, u"One"_s, u"site.invalid"_s, u"/mp3/"_s, password.isEmpty() ? QString() : u"ann"_s,
                             password);
        const QStringList summaries = run.summaries(u"x"_s);
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules({});
        qunsetenv(variable[0].constData());
        QCOMPARE(summaries, QStringList{report});
        const QString log = logged.join(u'\n');
        QVERIFY(log.contains(u"< HTTP/1.1 401"_s));
        for (const QByteArray& secret : {"SECRET"_ba, "proxyman:SECRET"_ba.toBase64(), "ann:SECRET"_ba.toBase64()})
            QVERIFY2(!log.contains(QLatin1StringView(secret)), qPrintable(log));
    }

private:
    LoopbackSite m_next, m_asking;
};

QTEST_GUILESS_MAIN(TestLoopbackSites)
#include "tst_loopback_sites.moc"
