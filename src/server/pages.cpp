#include "pages.h"

namespace pv::server {

std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Page(const std::string& title, const std::string& body) {
    return "<!doctype html>\n<html lang=\"th\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           HtmlEscape(title) +
           "</title><style>body{font-family:sans-serif;max-width:28em;margin:2em auto;padding:0 1em}"
           "label{display:block;margin:.6em 0 .2em}input{width:100%;padding:.4em;box-sizing:border-box}"
           "button{margin:1em .5em 0 0;padding:.5em 1em}.code{font:bold 2em monospace;letter-spacing:.1em}"
           ".message{color:#a00}</style></head><body><h1>" +
           HtmlEscape(title) + "</h1>\n" + body + "\n</body></html>\n";
}

std::string DevicePageHtml(const std::string& userCode, const std::string& message) {
    std::string body;
    if (!message.empty()) body += "<p class=\"message\" id=\"message\">" + HtmlEscape(message) + "</p>";
    body +=
        "<p>ตรวจว่ารหัสนี้ตรงกับรหัสที่ Pothivan บนคอมพิวเตอร์แสดง แล้วลงชื่อเข้าใช้เพื่ออนุญาต</p>"
        "<form method=\"post\" action=\"/device/\">"
        "<label for=\"code\">รหัส</label><input id=\"code\" name=\"code\" class=\"code\" value=\"" +
        HtmlEscape(userCode) +
        "\" autocomplete=\"off\">"
        "<label for=\"username\">ชื่อผู้ใช้</label><input id=\"username\" name=\"username\" "
        "autocomplete=\"username\">"
        "<label for=\"password\">รหัสผ่าน</label><input id=\"password\" name=\"password\" type=\"password\" "
        "autocomplete=\"current-password\">"
        "<button id=\"approve\" name=\"action\" value=\"approve\" type=\"submit\">ใช่&nbsp;อนุญาต</button>"
        "<button id=\"deny\" name=\"action\" value=\"deny\" type=\"submit\">ไม่ใช่ ปฏิเสธ</button>"
        "</form>"
        "<p><button id=\"passkey\" type=\"button\" hidden>ใช่&nbsp;อนุญาต ด้วยพาสคีย์</button></p>"
        "<script src=\"/static/passkey.js\"></script>";
    return Page("Pothivan — อนุญาตการเข้าสู่ระบบ", body);
}

std::string SignUpPageHtml(const std::string& message) {
    std::string body;
    if (!message.empty()) body += "<p class=\"message\" id=\"message\">" + HtmlEscape(message) + "</p>";
    body +=
        "<form method=\"post\" action=\"/signup/\">"
        "<label for=\"email\">อีเมล</label><input id=\"email\" name=\"email\" type=\"email\" "
        "autocomplete=\"email\">"
        "<label for=\"username\">ชื่อผู้ใช้</label><input id=\"username\" name=\"username\" "
        "autocomplete=\"username\">"
        "<label for=\"password1\">รหัสผ่าน</label><input id=\"password1\" name=\"password1\" type=\"password\" "
        "autocomplete=\"new-password\">"
        "<label for=\"password2\">ยืนยันรหัสผ่าน</label><input id=\"password2\" name=\"password2\" "
        "type=\"password\" autocomplete=\"new-password\">"
        "<button type=\"submit\">สมัครสมาชิก</button></form>";
    return Page("Pothivan — สมัครสมาชิก", body);
}

}  // namespace pv::server
