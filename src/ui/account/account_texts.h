// The texts the account folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui::account {

// The account dialog: signing in, the signed-in actions, pairing with the browser.
inline constexpr char NOT_SIGNED_IN[] = "เข้าสู่ระบบ: -";
inline constexpr char SIGN_IN_WITH_PASSKEY[] = "เข้าสู่ระบบด้วยพาสคีย์";
inline constexpr char OR_USE_PASSWORD[] = "หรือใช้ชื่อผู้ใช้และรหัสผ่าน";
inline constexpr char USERNAME_LABEL[] = "ชื่อผู้ใช้";
inline constexpr char PASSWORD_LABEL[] = "รหัสผ่าน";
inline constexpr char SERVICE_ADDRESS[] = "ที่อยู่บริการ";
inline constexpr char USE_THIS_ADDRESS[] = "ใช้ที่อยู่นี้";
inline constexpr char SIGN_IN[] = "เข้าสู่ระบบ";
// The trailing dots set this label apart from SIGN_UP, which has the same words without them.
inline constexpr char SIGN_UP_MORE[] = "สมัครสมาชิก...";
inline constexpr char SIGN_UP_WITH_PASSKEY[] = "สมัครสมาชิกด้วยพาสคีย์...";
inline constexpr char FORGOT_PASSWORD[] = "ลืมรหัสผ่าน / พาสคีย์หาย...";
// Ends in a space so that a value can follow directly; LAST_UPLOAD below has the same form.
inline constexpr char SIGNED_IN_AS[] = "เข้าสู่ระบบ: ";
inline constexpr char LAST_UPLOAD[] = "อัปโหลดล่าสุด: ";
inline constexpr char UPLOAD_TO_CLOUD[] = "อัปโหลดขึ้นคลาวด์";
inline constexpr char DOWNLOAD_LATEST[] = "ดาวน์โหลดล่าสุด";
// The same words as MANAGE_BACKUPS_TITLE, the title of the backup list, plus the trailing dots.
inline constexpr char MANAGE_BACKUPS_MORE[] = "จัดการข้อมูลสำรอง...";
inline constexpr char MANAGE_PASSKEYS[] = "จัดการพาสคีย์...";
inline constexpr char SIGN_OUT[] = "ออกจากระบบ";
inline constexpr char PAIRING_CODE_LABEL[] = "Pothivan บนคอมพิวเตอร์เครื่องนี้แสดงรหัส:";
inline constexpr char WAITING_FOR_BROWSER[] = "กำลังรอการยืนยันในเบราว์เซอร์...";
inline constexpr char OPEN_BROWSER_AGAIN[] = "เปิดเบราว์เซอร์อีกครั้ง";
inline constexpr char SERVICE_MUST_BE_HTTPS[] = "ที่อยู่บริการต้องขึ้นต้นด้วย https:// (http:// ใช้ได้กับเครื่องนี้เท่านั้น)";
// Opens a sentence that DONE_SUFFIX can close: the space at the end here and the one at the start
// there set off whatever stands between them.
inline constexpr char SERVICE_SET_TO[] = "ตั้งที่อยู่บริการเป็น ";
inline constexpr char DONE_SUFFIX[] = " แล้ว";
inline constexpr char USERNAME_PASSWORD_REQUIRED[] = "ต้องระบุชื่อผู้ใช้และรหัสผ่าน";
inline constexpr char SIGN_IN_REFUSED[] = "คำขอเข้าสู่ระบบถูกปฏิเสธในเบราว์เซอร์";
inline constexpr char SIGN_IN_EXPIRED[] = "คำขอเข้าสู่ระบบหมดอายุแล้ว กรุณาลองใหม่";
// Ends in a blank line, which leaves room for a detail below the heading.
inline constexpr char PASSKEY_SIGN_IN_FAILED[] = "เข้าสู่ระบบด้วยพาสคีย์ไม่สำเร็จ\n\n";
inline constexpr char UPLOAD_DONE[] = "อัปโหลดสำเร็จ";
// The backup list shows this only after both the download and the import have succeeded.
inline constexpr char IMPORT_DONE[] = "นำเข้าข้อมูลสำเร็จ";

// What a failed account request tells the reader.
inline constexpr char SESSION_EXPIRED[] = "เซสชันหมดอายุ กรุณาเข้าสู่ระบบใหม่";
// AccountErrorText gives this for every 404, whichever request was refused, and leaves out the
// service's own message.
inline constexpr char NO_BACKUP_FOUND[] = "ไม่พบข้อมูลสำรอง";
// The error's message is appended after the blank line, so the advice comes first and the
// technical cause below it.
inline constexpr char CANNOT_REACH_SERVER[] = "ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้ กรุณาตรวจสอบอินเทอร์เน็ต\n\n";
// Used by PairingFailureDetail for status 429; AccountErrorText has no case of its own for that
// status.
inline constexpr char TOO_MANY_REQUESTS[] = "มีคำขอมากเกินไป กรุณารอสักครู่แล้วลองใหม่";

// The account message boxes and the browser hand-off.
// Title of the account message boxes.
inline constexpr char MSGBOX_TITLE[] = "Pothivan — บัญชีผู้ใช้";
// OpenInBrowser appends the address after the blank line, where the user can copy it.
inline constexpr char CANNOT_OPEN_BROWSER[] = "เปิดเบราว์เซอร์ไม่ได้ กรุณาคัดลอกลิงก์นี้ไปเปิดเอง:\n\n";
// Tells the user to compare the codes and not to approve if they differ. The no-break space keeps
// the two words of the quoted button label on one line when the text wraps.
inline constexpr char PAIRING_HINT[] =
    "ลงชื่อเข้าใช้ในเบราว์เซอร์ที่เปิดขึ้น แล้วตรวจว่าหน้าเว็บแสดงรหัสเดียวกันนี้ ถ้าไม่ตรงกัน อย่ากด "
    "\"ใช่\u00A0อนุญาต\"";

// The list of cloud backups.
inline constexpr char MANAGE_BACKUPS_TITLE[] = "จัดการข้อมูลสำรอง";
inline constexpr char DATE_COLUMN[] = "วันที่";
inline constexpr char FILE_NAME_COLUMN[] = "ชื่อไฟล์";
inline constexpr char DOWNLOAD_BUTTON[] = "ดาวน์โหลด";
// Says that the deletion is permanent; DeleteSelected goes on only when the answer is wxYES.
inline constexpr char DELETE_BACKUP_QUESTION[] = "ลบข้อมูลสำรองนี้ถาวรหรือไม่?";
inline constexpr char CONFIRM_TITLE[] = "ยืนยัน";

// Signing up with a user name and password.
inline constexpr char SIGN_UP[] = "สมัครสมาชิก";
inline constexpr char EMAIL_LABEL[] = "อีเมล";
inline constexpr char CONFIRM_PASSWORD_LABEL[] = "ยืนยันรหัสผ่าน";
inline constexpr char SIGN_UP_FIELDS_REQUIRED[] = "ต้องระบุอีเมล ชื่อผู้ใช้ และรหัสผ่าน";
inline constexpr char PASSWORDS_DIFFER[] = "รหัสผ่านไม่ตรงกัน";
// Ends in a space so that an address can follow.
inline constexpr char CONFIRMATION_SENT_TO[] = "ส่งอีเมลยืนยันไปยัง ";

}  // namespace pv::ui::account
