#include <QTest>
#include <QUrl>

#include "ftp_link.h"

using namespace Qt::StringLiterals;

class TstFtpLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsRestOfSecondLink_data();
    void findsRestOfSecondLink();
    void buildsUrlWithAccount_data();
    void buildsUrlWithAccount();
    void encodedAccountCannotMoveTheAddress_data();
    void encodedAccountCannotMoveTheAddress();
};

void TstFtpLink::findsRestOfSecondLink_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<std::optional<QString>>("rest");

    const QString first = u"<a href=\"mp3info.asp?ID=101\">Back</a>\r\n"_s;
    const std::optional<QString> none;

    QTest::newRow("FTP link second of three")
        << first + u"<a href=\"ftp://:@ftp.example.net/music/One.mp3\">Get</a> <a href=\"help.asp\">Help</a>"_s
        << std::optional(u"ftp.example.net/music/One.mp3"_s);
    QTest::newRow("text in front of the FTP marker is dropped")
        << first + u"<a href=\"see ftp://:@host/a.mp3\">"_s << std::optional(u"host/a.mp3"_s);
    QTest::newRow("second FTP marker ends the rest")
        << first + u"<a href=\"ftp://:@host/a.mp3ftp://:@other/b.mp3\">"_s << std::optional(u"host/a.mp3"_s);
    QTest::newRow("link is only the FTP marker") << first + u"<a href=\"ftp://:@\">"_s << std::optional(QString());
    QTest::newRow("link without a closing quote runs to the end")
        << first + u"<a href=\"ftp://:@host/a.mp3"_s << std::optional(u"host/a.mp3"_s);
    QTest::newRow("rest is taken as it stands")
        << first + u"<a href=\"ftp://:@host/a%20b/c d.mp3\">"_s << std::optional(u"host/a%20b/c d.mp3"_s);
    QTest::newRow("FTP link as the first link only") << u"<a href=\"ftp://:@host/a.mp3\">"_s << none;
    QTest::newRow("third link is not looked at")
        << first + u"<a href=\"help.asp\"><a href=\"ftp://:@host/a.mp3\">"_s << none;
    QTest::newRow("capital marker is not a link") << first + u"<A HREF=\"ftp://:@host/a.mp3\">"_s << none;
    QTest::newRow("single-quoted link is not a link") << first + u"<a href='ftp://:@host/a.mp3'>"_s << none;
    QTest::newRow("empty page") << QString() << none;
    QTest::newRow("second marker at the very end") << first + u"<a href=\""_s << none;
    QTest::newRow("empty second link") << first + u"<a href=\"\">ftp://:@host/a.mp3"_s << none;
    QTest::newRow("second link without the FTP marker") << first + u"<a href=\"ftp://host/a.mp3\">"_s << none;
}

void TstFtpLink::findsRestOfSecondLink()
{
    QFETCH(QString, page);
    QFETCH(std::optional<QString>, rest);

    QCOMPARE(ftpLinkRest(page), rest);
}

void TstFtpLink::buildsUrlWithAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("url");

    QTest::newRow("letters and digits") << u"User1"_s << u"Pass2"_s << u"host/path"_s
                                        << u"ftp://User1:Pass2@host/path"_s;
    QTest::newRow("no account") << QString() << QString() << u"host/a.mp3"_s << u"ftp://:@host/a.mp3"_s;
    QTest::newRow("user without password") << u"U"_s << QString() << u"host/a.mp3"_s << u"ftp://U:@host/a.mp3"_s;
    QTest::newRow("unreserved characters stay") << u"a-b.c_d~e"_s << u"x"_s << u"h/p"_s << u"ftp://a-b.c_d~e:x@h/p"_s;
    QTest::newRow("separators in the account are encoded")
        << u"me@home"_s << u"a:b/c d"_s << u"h/p"_s << u"ftp://me%40home:a%3Ab%2Fc%20d@h/p"_s;
    QTest::newRow("non-ASCII as UTF-8") << u"J\u00fcrgen"_s << u"\u20ac"_s << u"h/p"_s
                                        << u"ftp://J%C3%BCrgen:%E2%82%AC@h/p"_s;
    QTest::newRow("rest left untouched") << u"u"_s << u"p"_s << u"host/a%20b/c d.mp3"_s
                                         << u"ftp://u:p@host/a%20b/c d.mp3"_s;
}

void TstFtpLink::buildsUrlWithAccount()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, rest);
    QFETCH(QString, url);

    QCOMPARE(ftpUrl(user, password, rest), url);
}

void TstFtpLink::encodedAccountCannotMoveTheAddress_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("URL delimiters in the password") << u"listener"_s << u"p/a#s?s:w@r d\u00fc"_s;
    QTest::newRow("URL delimiters in the user") << u"a@b:c/d#e?f g\u00fc"_s << u"secret"_s;
    QTest::newRow("percent signs in both") << u"100%"_s << u"%41%"_s;
}

void TstFtpLink::encodedAccountCannotMoveTheAddress()
{
    QFETCH(QString, user);
    QFETCH(QString, password);

    const QUrl url(ftpUrl(user, password, u"ftp.example.net/music/a.mp3"_s), QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QCOMPARE(url.scheme(), u"ftp"_s);
    QCOMPARE(url.userName(), user);
    QCOMPARE(url.password(), password);
    QCOMPARE(url.host(), u"ftp.example.net"_s);
    QCOMPARE(url.path(), u"/music/a.mp3"_s);
}

QTEST_APPLESS_MAIN(TstFtpLink)

#include "tst_ftp_link.moc"
