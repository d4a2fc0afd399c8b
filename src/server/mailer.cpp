/*
 * Turns a Mail into message text and hands it on in one of two ways: SmtpMailer sends it with
 * libcurl, OutboxMailer writes it to a file of its own. Both take the text from FormatMail, which
 * builds the headers and gives the body CRLF line ends. The recipient and subject pass through
 * HeaderValue or EncodedWord on the way, so neither can add a header. The mailers hold only their
 * settings or folder; the state of a single mail lives in the locals of Send.
 */
#include "server/mailer.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include <curl/curl.h>

#include "core/utils/file_io.h"
#include "server/log.h"
#include "server/secrets.h"

namespace pv::server {

namespace {

// Header values come from users (the address): no line breaks may pass into the headers.
std::string HeaderValue(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// "=?UTF-8?B?...?=" for a subject that is not plain ASCII.
std::string EncodedWord(const std::string& text) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii) return HeaderValue(text);
    static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::string in = HeaderValue(text);
    // Three bytes become four characters of 6 bits each. A last group of one or two bytes is
    // filled with zero bits and marked with '='. The two bytes C3 A9 give the indexes 48, 58 and
    // 36, so "w6k=".
    for (std::size_t i = 0; i < in.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
        out += b64[(v >> 18) & 63];
        out += b64[(v >> 12) & 63];
        out += i + 1 < in.size() ? b64[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? b64[v & 63] : '=';
    }
    return "=?UTF-8?B?" + out + "?=";
}

// The address inside "Name <address>", or the whole text.
std::string BareAddress(const std::string& from) {
    // Takes the first '<' and the last '>'. "Name <a@b>" gives "a@b"; without a proper pair the
    // text is returned unchanged.
    auto open = from.find('<'), close = from.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return from.substr(open + 1, close - open - 1);
    return from;
}

class SmtpMailer : public Mailer {
public:
    explicit SmtpMailer(SmtpSettings settings) : settings_(std::move(settings)) {
        // libcurl's global setup is for the whole process and must come before the first handle,
        // so all instances share one flag.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }
    void Send(const Mail& mail) override {
        std::string message = FormatMail(mail, settings_.from);
        // libcurl fetches the message in pieces; offset remembers how much it has taken. Both this
        // and message must outlive curl_easy_perform.
        struct Source {
            const std::string* text;
            std::size_t offset = 0;
        } source{&message};
        // The plus sign turns the lambda into a plain function pointer, which the variadic
        // curl_easy_setopt needs. Returning 0, once offset has reached the end, tells libcurl that
        // the message is complete.
        auto read = +[](char* buffer, std::size_t size, std::size_t count, void* data) -> std::size_t {
            auto* s = static_cast<Source*>(data);
            std::size_t n = std::min(size * count, s->text->size() - s->offset);
            std::memcpy(buffer, s->text->data() + s->offset, n);
            s->offset += n;
            return n;
        };
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) throw std::runtime_error("cannot start an SMTP session");
        CURL* h = curl.get();
        // libcurl does not copy this list, unlike its string options, so it must live until the
        // transfer has ended.
        curl_slist* recipients = curl_slist_append(nullptr, ("<" + HeaderValue(mail.to) + ">").c_str());
        char error[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(h, CURLOPT_URL, settings_.url.c_str());
        // Limits the URL to mail protocols, so a wrong setting cannot make libcurl speak another
        // one.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // STARTTLS is required unless the server is on this machine (a local relay or test sink).
        bool local = settings_.url.starts_with("smtp://127.") || settings_.url.starts_with("smtp://localhost") ||
                     settings_.url.starts_with("smtp://[::1]");
        // TRY goes on in plain text if the server offers no TLS, while ALL makes the transfer
        // fail. The casts matter because the variadic call reads a long.
        curl_easy_setopt(h, CURLOPT_USE_SSL, local ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
        if (!settings_.username.empty()) {
            curl_easy_setopt(h, CURLOPT_USERNAME, settings_.username.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, settings_.password.c_str());
        }
        curl_easy_setopt(h, CURLOPT_MAIL_FROM, ("<" + BareAddress(settings_.from) + ">").c_str());
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, read);
        curl_easy_setopt(h, CURLOPT_READDATA, &source);
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        // Ten seconds to connect and thirty for the whole transfer, so a silent server cannot hold
        // the caller for longer.
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, 30L);
        // Keeps libcurl from using signals for its timeouts, which would be unsafe in a process
        // with several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
        CURLcode rc = curl_easy_perform(h);
        // Freed before the result is checked, so the throw below does not leak it.
        curl_slist_free_all(recipients);
        if (rc != CURLE_OK)
            throw std::runtime_error(std::string("the mail could not be sent: ") +
                                     (error[0] ? error : curl_easy_strerror(rc)));
    }

private:
    SmtpSettings settings_;
};

class OutboxMailer : public Mailer {
public:
    explicit OutboxMailer(std::filesystem::path outbox) : outbox_(std::move(outbox)) {
        std::filesystem::create_directories(outbox_);
        std::filesystem::permissions(outbox_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    }
    void Send(const Mail& mail) override {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        // The milliseconds put the files in order of time; the random part keeps two mails of the
        // same millisecond apart.
        std::string name = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + "-" +
                           RandomHex(4) + ".eml";
        WritePrivateFileAtomically(outbox_ / name, FormatMail(mail, "Pothivan <noreply@localhost>"));
        // Only the recipient, subject and file name are logged, never the body, which may hold a
        // code.
        Log("no SMTP server is set: the mail to " + HeaderValue(mail.to) + " (\"" + HeaderValue(mail.subject) +
            "\") is in " + (outbox_ / name).string());
    }

private:
    std::filesystem::path outbox_;
};

}  // namespace

std::string FormatMail(const Mail& mail, const std::string& from) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    std::string body;
    for (std::size_t i = 0; i < mail.body.size(); ++i) {
        // Adds '\r' only where it is missing: "a\nb" becomes "a\r\nb", and a text that already has
        // "\r\n" stays as it is.
        if (mail.body[i] == '\n' && (i == 0 || mail.body[i - 1] != '\r')) body += '\r';
        body += mail.body[i];
        // A line of a single dot would end the SMTP data early.
        if (mail.body[i] == '\n' && i + 1 < mail.body.size() && mail.body[i + 1] == '.') body += '.';
    }
    std::string domain = BareAddress(from);
    // The part after '@' completes the Message-ID: "noreply@localhost" gives "localhost". Without
    // an '@' the whole address is used.
    domain = domain.substr(domain.find('@') == std::string::npos ? 0 : domain.find('@') + 1);
    return "Date: " + std::string(date) + "\r\nFrom: " + HeaderValue(from) + "\r\nTo: <" + HeaderValue(mail.to) +
           ">\r\nSubject: " + EncodedWord(mail.subject) + "\r\nMessage-ID: <" + RandomHex(12) + "@" + domain +
           ">\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: "
           "8bit\r\n\r\n" +
           body + "\r\n";
}

std::unique_ptr<Mailer> MakeSmtpMailer(const SmtpSettings& settings) { return std::make_unique<SmtpMailer>(settings); }
std::unique_ptr<Mailer> MakeOutboxMailer(const std::filesystem::path& outbox) {
    return std::make_unique<OutboxMailer>(outbox);
}

}  // namespace pv::server
