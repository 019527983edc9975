#include "platform/spooler/spooler.h"

/*
 * The job of a print on a spooled printer. A print starts its job when its
 * printer's status is asked (so that a printer that does not exist, or a
 * job the spooler refuses, reads "not ready" before anything is printed)
 * or at its first byte, and ends it when the print ends. A job that got no
 * bytes, such as one the reader cancelled before the first page, is
 * deleted rather than sent: an empty job may still feed a sheet.
 */

namespace {

struct SpoolerState {
    const SpoolerCalls* calls = nullptr;
    std::string name;
    std::string document;
    SpoolerPrinter printer = nullptr;
    bool job_open = false;
    std::size_t job_bytes = 0;
};

SpoolerState spool;

std::string about(const std::string& what, const std::string& reason) {
    return what + " \"" + spool.name + "\"" + (reason.empty() ? std::string() : ": " + reason);
}

void close_printer() {
    if (spool.printer != nullptr) spool.calls->close_printer(spool.printer);
    spool.printer = nullptr;
    spool.job_open = false;
    spool.job_bytes = 0;
}

}  // namespace

void spooler_select(const SpoolerCalls* calls, const std::string& name, const std::string& document) {
    spooler_close();
    spool.calls = calls;
    spool.name = name;
    spool.document = document;
}

bool spooler_ready(std::string& reason) {
    if (spool.job_open) return true;
    if (spool.calls == nullptr) {
        reason = "no printer chosen";
        return false;
    }
    std::string why;
    if (!spool.calls->open_printer(spool.name, spool.printer, why)) {
        spool.printer = nullptr;
        reason = about("cannot open the printer", why);
        return false;
    }
    if (!spool.calls->start_doc(spool.printer, spool.document, kSpoolerDatatype, why)) {
        reason = about("the spooler refused a print on", why);
        close_printer();
        return false;
    }
    if (!spool.calls->start_page(spool.printer, why)) {
        reason = about("the spooler refused a page on", why);
        spool.calls->abort_doc(spool.printer);
        close_printer();
        return false;
    }
    spool.job_open = true;
    spool.job_bytes = 0;
    return true;
}

bool spooler_write(const void* bytes, std::size_t count, std::string& reason) {
    if (!spooler_ready(reason)) return false;
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
        std::size_t written = 0;
        std::string why;
        if (!spool.calls->write(spool.printer, next, count, written, why) || written == 0 || written > count) {
            reason = about("the bytes were lost on", why);
            return false;
        }
        next += written;
        count -= written;
        spool.job_bytes += written;
    }
    return true;
}

bool spooler_end_job(std::string& reason) {
    if (!spool.job_open) return true;
    bool ok = true;
    if (spool.job_bytes == 0) {
        spool.calls->abort_doc(spool.printer);
    } else {
        std::string why;
        if (!spool.calls->end_page(spool.printer, why) || !spool.calls->end_doc(spool.printer, why)) {
            reason = about("the spooler did not take the end of the print on", why);
            ok = false;
        }
    }
    close_printer();
    return ok;
}

void spooler_close() {
    std::string ignored;
    spooler_end_job(ignored);
    close_printer();
    spool = SpoolerState{};
}
