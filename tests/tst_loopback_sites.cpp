#include "demo_site.h"
#include "harness.h"
#include "loopback_site.h"

using Kind = TransferError::Kind;
using Run = RunHarness<NetworkModule>;
using httplib::Request;
using httplib::Response;
using std::chrono::milliseconds;

namespace {

// As a user trusts a private authority by adding it to the system store, the tests trust theirs.
TransferConfig limits(milliseconds inactivity = std::chrono::seconds(60), qsizetype body = TransferConfig().bodyLimit,
                      milliseconds deadline = std::chrono::seconds(180))
{
    return {inactivity, deadline, body, TransferConfig().headerLimit, QFINDTESTDATA("tls/authority.pem")};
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
    }

    // What a site's answer comes to, under a size cap of 1 MiB: the first row its page lists, and its report; the
    // plain site asked after it still answers. The user cancels the hit, so "cancelled" shows that the page was read.
    void showsWhatEachSiteGave_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("report");
        // Without one, the site holds the request unanswered.
        QTest::addColumn<LoopbackSite::Handler>("handler");
        const auto row = [](const char* name, const QString& listed, const QString& report,
                            const LoopbackSite::Handler& handler) {
            QTest::newRow(name) << listed << report << handler;
        };
        // The parts of the body, each written as it came.
        const auto serving = [](const std::string& type, const QByteArrayList& parts, int status = 200) {
            return [=](const Request&, Response& response) {
                response.status = status;
                response.set_chunked_content_provider(type, [parts](size_t, httplib::DataSink& sink) {
                    for (const QByteArray& part : parts)
                        sink.write(part.constData(), size_t(part.size()));
                    sink.done();
                    return true;
                });
            };
        };
        // Every challenge anew, with the realm or nonce numbered where the header holds "%".
        const auto challenging = [](const std::string& header) {
            return [header, count = std::make_shared<std::atomic<int>>()](const Request&, Response& response) {
                std::string numbered = header;
                if (const size_t at = numbered.find('%'); at != std::string::npos)
                    numbered.replace(at, 1, std::to_string(++*count));
                challenge(response, numbered);
            };
        };
        // A page of one hit, whose track is what comes between the two.
        const QByteArray before = "<TR><TR><TD>ID=1\"><TD>000000>", after = "<BR><TD>000000>b<BR><TD>000000>c<BR>";
        const QByteArray page = before + "a" + after;
        const auto hit = [](const QString& track) { return u"1\t"_s + track + u"\tb\tc"_s; };
        const QString cancelled = u"One: cancelled"_s, refused = u"One: the account was refused (401)"_s;
        const QString tooLong = u"One: the answer was too long (over 1 MiB)"_s;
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
        row("utf-8 split across packets", hit(u"Mötley €"_s), cancelled,
            serving("text/html", {before + "M\xC3", "\xB6tley \xE2\x82", "\xAC" + after}));
        row("exactly the size cap", hit(u"a"_s), cancelled,
            serving("text/html", {page + QByteArray((1 << 20) - page.size(), ' ')}));
        row("one byte over the size cap", {}, tooLong,
            serving("text/html", {page + QByteArray((1 << 20) + 1 - page.size(), ' ')}));
        row("an error status over a page of hits", hit(u"a"_s), cancelled, serving("text/html", {page}, 500));
        row("a bad request", {}, u"One: the site answered with an error (400)"_s, serving("text/html", {}, 400));
        row("the account, then a redirect to its own page", hit(u"a"_s), cancelled,
            [=](const Request& request, Response& response) {
                if (!request.has_header("Authorization"))
                    challenge(response);
                else if (request.path == "/mp3/search.asp")
                    response.set_redirect("/mp3/results.asp");
                else
                    response.set_content(page.toStdString(), "text/html");
            });
        // The short page, then the connection closes.
        row("an enormous announced length", hit(u"a"_s), cancelled, [=](const Request&, Response& response) {
            response.set_content_provider(1'000'000'000'000'000, "text/html", [=](size_t, size_t, auto& sink) {
                sink.write(page.constData(), size_t(page.size()));
                return false;
            });
        });
        row("a wrong password", {}, refused, challenging("Basic realm=\"r\""));
        row("a new realm every time", {}, refused, challenging("Basic realm=\"r%\""));
        row("a stale nonce every time", {}, refused,
            challenging("Digest realm=\"r\", nonce=\"n%\", qop=\"auth\", stale=true"));
        // The account goes to the site that asks, never to another host or port a redirect leads to.
        const auto redirect = [this](const std::string& host) {
            return [this, host](const Request& request, Response& response) {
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
        row("an endless body", {}, tooLong, [](const Request&, Response& response) {
            response.set_chunked_content_provider(
                "text/html", [part = std::string(64 * 1024, 'x')](size_t sent, auto& sink) {
                    return sent < (size_t(256) << 20) && sink.write(part.data(), part.size());
                });
        });
        // What arrived of an answer cut off is no page: its hit is not listed.
        row("a page, then a trickle past the deadline", {}, u"One: too slow"_s,
            [=](const Request&, Response& response) {
                response.set_content_provider(9999, "text/html", [=](size_t offset, size_t, auto& sink) {
                    // Pacing the trickle, not waiting for anything.
                    std::this_thread::sleep_for(milliseconds(20));
                    return offset == 0 ? sink.write(page.constData(), size_t(page.size())) : sink.write("x", 1);
                });
            });
        row("silent until the time-out", {}, u"One: no answer in time"_s, {});
    }

    void showsWhatEachSiteGave()
    {
        QFETCH(QString, listed);
        QFETCH(QString, report);
        QFETCH(LoopbackSite::Handler, handler);
        LoopbackSite site;
        site.setHandler(handler);
        site.hold(!handler);
        // The silent site alone meets the time-out, and the trickle alone the deadline; every other answer is far
        // within both.
        const auto within = [&](const QString& ending) { return milliseconds(report.endsWith(ending) ? 500 : 60'000); };
        Run run(limits(within(u"no answer in time"_s), qsizetype(1) << 20, within(u"too slow"_s)));
        run.settings.setSite(1, u"One"_s, site.address(), u"/mp3/"_s, u"ann"_s, u"pw"_s);
        run.settings.setSite(2, u"Next"_s, m_next.address());
        run.listener.answers = {Answer::Cancel};
        QCOMPARE(run.summaries(u"x"_s), QStringList({report, u"Next: 0 hits"_s}));
        // A site that challenges every answer anew gets the account once, or once more while it says no.
        QVERIFY(!report.endsWith(u"refused (401)"_s) || site.requests().size() <= 3);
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
        QTest::newRow("expired") << u"expired"_s << reason.arg(u"expired"_s) << QStringList();
        QTest::newRow("for another name")
            << u"other-name"_s << reason.arg(u"issued for another name"_s) << QStringList();
    }

    // The demo site, behind an account, over TLS: search, details and the account go over a trusted certificate
    // alone; any other ends its site, with the reason, before anything is sent. Only HTTP/1.1 is offered, so that no
    // HTTP/2 frame, nor a flood of them, can reach the program.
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
        server->set_pre_routing_handler([&](const Request& request, Response&) {
            const std::lock_guard lock(seen.mutex);
            seen.sent << QString::fromStdString(request.method + ' ' + request.path + " | " +
                                                request.get_header_value("Referer") +
                                                (request.has_header("Content-Length") ? "" : " | no body") +
                                                (request.has_header("Authorization") ? " | with the account" : ""));
            return httplib::Server::HandlerResponse::Unhandled;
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

    // Without its network module the program still runs, and says what is missing where a site's reason goes.
    void namesAMissingNetworkModule()
    {
        const QTemporaryDir folder;
        const QString fileName = folder.filePath(u"libtunedrop_network.so"_s);
        const auto reason = [&] {
            Run run(limits(), fileName);
            run.settings.setSite(1, u"One"_s, m_next.address());
            return run.summaries(u"x"_s);
        };
        const QString missing = u"One: network module could not be loaded: %1 (%2)"_s.arg(fileName);
        QCOMPARE(reason(), QStringList{missing.arg(u"not found"_s)});
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("junk") && file.flush());
        QCOMPARE(reason(), QStringList{missing.arg(u"file too short"_s)});
    }

    // Neither the path nor the port can take a request anywhere but to the site's own address, and either ends
    // its site alone. OWN and ELSEWHERE stand for two sites' host and port.
    void keepsEachRequestToItsAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("report");
        const QString badPath = u"One: not a usable path (set it in Options)"_s;
        QTest::newRow("a path naming another host") << u"OWN"_s << u"@ELSEWHERE/"_s << badPath;
        QTest::newRow("a path of another host") << u"OWN"_s << u"//ELSEWHERE/"_s << badPath;
        QTest::newRow("a port out of range") << u"localhost:99999"_s << u"/"_s
                                             << u"One: not a usable address (a port out of range; set it in Options)"_s;
    }

    void keepsEachRequestToItsAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, path);
        QFETCH(QString, report);
        LoopbackSite own, elsewhere;
        Run run(limits());
        run.settings.setSite(1, u"One"_s, address.replace(u"OWN"_s, own.address()),
                             path.replace(u"ELSEWHERE"_s, elsewhere.address()), u"ann"_s, u"pw"_s);
        run.settings.setSite(2, u"Next"_s, m_next.address());
        QCOMPARE(run.summaries(u"x"_s), QStringList({report, u"Next: 0 hits"_s}));
        QVERIFY(own.requests().empty() && elsewhere.requests().empty());
    }

private:
    LoopbackSite m_next, m_asking;
};

QTEST_GUILESS_MAIN(TestLoopbackSites)
#include "tst_loopback_sites.moc"
