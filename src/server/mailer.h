// Outgoing mail (the confirmation of a new account). Through an SMTP server when one is set;
// otherwise each mail is written to a file of its own in the outbox folder of the data folder
// (readable by the service's user only) and the log says which file, so that the codes in the
// mail never reach the log.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "server/config.h"

namespace pv::server {

struct Mail {
    std::string to;
    std::string subject;
    std::string body;  // UTF-8 text
};

class Mailer {
public:
    virtual ~Mailer() = default;
    // Throws std::runtime_error when the mail cannot be handed on.
    virtual void Send(const Mail& mail) = 0;
};

std::unique_ptr<Mailer> MakeSmtpMailer(const SmtpSettings& settings);
std::unique_ptr<Mailer> MakeOutboxMailer(const std::filesystem::path& outbox);

// The mail as RFC 5322 text (headers, blank line, body with CRLF line ends).
std::string FormatMail(const Mail& mail, const std::string& from);

}  // namespace pv::server
