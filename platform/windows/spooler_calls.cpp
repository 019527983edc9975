#include "platform/windows/spooler_calls.h"

#include <windows.h>
#include <winspool.h>

#include "platform/windows/wide.h"

/*
 * The print spooler of Windows, from winspool (WINSPOOL.DRV, part of every
 * Windows): a printer by the name Windows knows it by, a document of one
 * page written as raw bytes. Names are UTF-8 here and UTF-16 at the API;
 * a failure's reason is the system's message.
 */

namespace {


bool failed(std::string& reason) {
    reason = system_message(GetLastError());
    return false;
}

HANDLE handle_of(SpoolerPrinter printer) { return static_cast<HANDLE>(printer); }

bool open_printer(const std::string& name, SpoolerPrinter& printer, std::string& reason) {
    std::wstring wide_name = wide(name);
    HANDLE h = nullptr;
    if (!OpenPrinterW(wide_name.data(), &h, nullptr)) return failed(reason);
    printer = h;
    return true;
}

bool start_doc(SpoolerPrinter printer, const std::string& document, const std::string& datatype, std::string& reason) {
    std::wstring doc_name = wide(document);
    std::wstring type = wide(datatype);
    DOC_INFO_1W info{};
    info.pDocName = doc_name.data();
    info.pOutputFile = nullptr;
    info.pDatatype = type.data();
    if (StartDocPrinterW(handle_of(printer), 1, reinterpret_cast<LPBYTE>(&info)) == 0) return failed(reason);
    return true;
}

bool start_page(SpoolerPrinter printer, std::string& reason) {
    return StartPagePrinter(handle_of(printer)) ? true : failed(reason);
}

bool write(SpoolerPrinter printer, const void* bytes, std::size_t count, std::size_t& written, std::string& reason) {
    DWORD ask = count > 0x10000 ? 0x10000 : static_cast<DWORD>(count);
    DWORD n = 0;
    if (!WritePrinter(handle_of(printer), const_cast<void*>(bytes), ask, &n)) return failed(reason);
    written = n;
    return true;
}

bool end_page(SpoolerPrinter printer, std::string& reason) {
    return EndPagePrinter(handle_of(printer)) ? true : failed(reason);
}

bool end_doc(SpoolerPrinter printer, std::string& reason) {
    return EndDocPrinter(handle_of(printer)) ? true : failed(reason);
}

bool abort_doc(SpoolerPrinter printer) { return AbortPrinter(handle_of(printer)) != 0; }

void close_printer(SpoolerPrinter printer) { ClosePrinter(handle_of(printer)); }

}  // namespace

const SpoolerCalls windows_spooler_calls = {open_printer, start_doc, start_page, write,
                                            end_page,     end_doc,   abort_doc,  close_printer};
