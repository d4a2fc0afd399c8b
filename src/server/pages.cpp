/*
 * Builds the service's HTML pages as strings and holds the browser script behind their passkey
 * buttons. Each page function puts together the markup of its body and hands it to Page, which
 * adds the head, the style and the heading. Messages, codes and titles go through HtmlEscape on
 * the way, while a body is taken as finished markup. The script finds its elements by id, so the
 * ids written in the pages and those looked up in PasskeyScript must change together.
 */
#include "server/pages.h"

#include "core/search/highlighter.h"

namespace pv::server {

// Shares the escaper of the search highlighter, so a change to EscapeHtml shows in these pages
// too.
std::string HtmlEscape(const std::string& text) { return pv::search::EscapeHtml(text); }

// The title is plain text and is escaped here, once for the title element and once for the
// heading. The body is inserted unchanged, so a caller must escape every outside value before
// putting it in; escaping the whole body here would show its tags as text.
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

// The form posts to /device/ with the code, the name, the password and an action. Both submit
// buttons are named action, and a browser sends only the pressed one's value, approve or deny.
// Enter in a field counts as the first submit button, so their order matters.
std::string DevicePageHtml(const std::string& userCode, const std::string& message) {
    std::string body;
    // An empty message leaves the paragraph out. Its id is the one the script's show() looks for,
    // so a later passkey error replaces this text instead of adding a second line.
    if (!message.empty()) body += "<p class=\"message\" id=\"message\">" + HtmlEscape(message) + "</p>";
    // The passkey button stands outside the form and starts hidden; the script shows it when the
    // browser has WebAuthn. The script tag comes last because the script looks up its elements as
    // soon as it runs.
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

// Nothing typed before is filled in again: only the message changes from one showing to the next.
// Both passwords are sent, as password1 and password2, and the page itself does not compare them.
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

// There is no form here and the inputs have no names: the script reads them by id and posts them
// as JSON. Where the script does not run or WebAuthn is absent, the button stays hidden.
std::string PasskeysPageHtml() {
    return Page("Pothivan — พาสคีย์",
                "<p>ลงชื่อเข้าใช้ด้วยรหัสผ่าน แล้วเพิ่มพาสคีย์ของอุปกรณ์นี้ "
                "เพื่อใช้อนุญาตโปรแกรม Pothivan บนคอมพิวเตอร์โดยไม่ต้องพิมพ์รหัสผ่าน</p>"
                "<label for=\"username\">ชื่อผู้ใช้</label><input id=\"username\" autocomplete=\"username\">"
                "<label for=\"password\">รหัสผ่าน</label><input id=\"password\" type=\"password\" "
                "autocomplete=\"current-password\">"
                "<button id=\"add-passkey\" type=\"button\" hidden>เพิ่มพาสคีย์</button>"
                "<script src=\"/static/passkey.js\"></script>");
}

// Both buttons follow one path: a begin request returns the options and a ceremony value, the
// browser makes or uses the credential, and a complete request sends the same ceremony value back
// with the encoded results. On success done() removes the forms and controls, so the finished step
// cannot be repeated from that page; a failure at any step ends in show(). The reference stays
// valid until the program exits.
const std::string& PasskeyScript() {
    // Text inside the raw string goes to the browser as it stands, C++ comments included, and ends
    // at the first closing parenthesis followed by js and a quote. Binary fields travel as
    // base64url without padding: enc strips it and dec restores it. For a text of 2 characters, (2
    // + 3) % 4 is 1 and slice leaves two equal signs; for 3 it leaves one, for 4 none.
    static const std::string SCRIPT = R"js((function () {
  'use strict';
  function enc(buffer) {
    const bytes = new Uint8Array(buffer);
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function dec(text) {
    const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4));
    return Uint8Array.from(plain, c => c.charCodeAt(0));
  }
  function show(message) {
    let p = document.getElementById('message');
    if (!p) {
      p = document.createElement('p');
      p.id = 'message';
      p.className = 'message';
      document.querySelector('h1').after(p);
    }
    p.textContent = message;
  }
  async function post(path, body) {
    const reply = await fetch(path, {method: 'POST', headers: {'Content-Type': 'application/json'},
                                     body: JSON.stringify(body)});
    const data = await reply.json().catch(() => ({}));
    if (!reply.ok) throw new Error(data.detail || ('HTTP ' + reply.status));
    return data;
  }
  function done(id, text) {
    const p = document.createElement('p');
    p.id = id;
    p.textContent = text;
    document.querySelectorAll('form, button, label, input').forEach(e => e.remove());
    document.body.append(p);
  }
  if (!window.PublicKeyCredential) return;
  const approve = document.getElementById('passkey');
  if (approve) {
    approve.hidden = false;
    approve.addEventListener('click', async () => {
      try {
        const begin = await post('/api/passkeys/approve/begin/', {code: document.getElementById('code').value.trim()});
        const options = begin.publicKey;
        options.challenge = dec(options.challenge);
        options.allowCredentials = (options.allowCredentials || []).map(c => ({type: c.type, id: dec(c.id)}));
        const credential = await navigator.credentials.get({publicKey: options});
        await post('/api/passkeys/approve/complete/', {
          ceremony: begin.ceremony, id: enc(credential.rawId),
          clientDataJSON: enc(credential.response.clientDataJSON),
          authenticatorData: enc(credential.response.authenticatorData),
          signature: enc(credential.response.signature)});
        done('approved', 'อนุญาตแล้ว กลับไปที่โปรแกรม Pothivan ได้เลย');
      } catch (e) {
        show('ใช้พาสคีย์ไม่สำเร็จ: ' + e.message);
      }
    });
  }
  const add = document.getElementById('add-passkey');
  if (add) {
    add.hidden = false;
    add.addEventListener('click', async () => {
      try {
        const begin = await post('/api/passkeys/register/begin/', {
          username: document.getElementById('username').value.trim(),
          password: document.getElementById('password').value});
        const options = begin.publicKey;
        options.challenge = dec(options.challenge);
        options.user.id = dec(options.user.id);
        options.excludeCredentials = (options.excludeCredentials || []).map(c => ({type: c.type, id: dec(c.id)}));
        const credential = await navigator.credentials.create({publicKey: options});
        await post('/api/passkeys/register/complete/', {
          ceremony: begin.ceremony, id: enc(credential.rawId),
          clientDataJSON: enc(credential.response.clientDataJSON),
          attestationObject: enc(credential.response.attestationObject)});
        done('added', 'เพิ่มพาสคีย์แล้ว');
      } catch (e) {
        show('เพิ่มพาสคีย์ไม่สำเร็จ: ' + e.message);
      }
    });
  }
})();
)js";
    return SCRIPT;
}

}  // namespace pv::server
