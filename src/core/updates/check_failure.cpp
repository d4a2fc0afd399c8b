/*
 * Sorts an English failure message into one of a few Thai reasons by searching it for known
 * fragments, the first match winning.
 */
#include "core/updates/check_failure.h"

#include <regex>

#include "core/utils/thai_text.h"

namespace pv::updates {

std::string ThaiCheckFailure(const std::string& problem) {
    auto has = [&problem](const char* part) { return problem.find(part) != std::string::npos; };
    std::string reason;
    std::smatch status;
    // The status is tried first because CheckPending puts its own words in front: "cannot download
    // the patch index ...: HTTP status 404" also holds "cannot download", and that branch would
    // lose the code.
    if (std::regex_search(problem, status, std::regex("HTTP status ([0-9]+)"))) {
        reason = status[1] == "404" ? "ไม่พบรายการอัปเดตบนเครื่องบริการ" : "เครื่องบริการตอบกลับด้วยข้อผิดพลาด";
        reason += " (รหัส " + ArabicToThai(status[1].str()) + ")";
    } else if (has("timed out") || has("Timeout") || has("deadline")) {
        reason = "เครื่องบริการไม่ตอบภายในเวลาที่กำหนด";
    } else if (has("connect") || has("resolve") || has("Could not") || has("Couldn't")) {
        reason = "เชื่อมต่อเครื่องบริการไม่ได้ โปรดตรวจสอบการเชื่อมต่ออินเทอร์เน็ต";
    } else if (has("cannot download")) {
        reason = "ดาวน์โหลดรายการอัปเดตไม่สำเร็จ";
    } else {
        reason = "รายการอัปเดตที่ได้รับไม่ถูกต้อง";
    }
    return reason;
}

}  // namespace pv::updates
