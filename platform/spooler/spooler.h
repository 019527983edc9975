// A print spooler's job: each print goes to a named printer as one raw job
// (datatype "RAW", so the printer gets the book's bytes unchanged), through
// a struct of the spooler's calls, so that the job logic is the same with
// the real spooler (Windows) and with a fake one (tests).
#pragma once

#include <cstddef>
#include <string>

// A printer the spooler has opened, as its calls know it.
using SpoolerPrinter = void*;

// The spooler's calls. Each gives false with the spooler's reason on
// failure.
struct SpoolerCalls {
    bool (*open_printer)(const std::string& name, SpoolerPrinter& printer, std::string& reason);
    bool (*start_doc)(SpoolerPrinter printer, const std::string& document, const std::string& datatype,
                      std::string& reason);
    bool (*start_page)(SpoolerPrinter printer, std::string& reason);
    // Writes some of the bytes; `written` says how many.
    bool (*write)(SpoolerPrinter printer, const void* bytes, std::size_t count, std::size_t& written,
                  std::string& reason);
    bool (*end_page)(SpoolerPrinter printer, std::string& reason);
    bool (*end_doc)(SpoolerPrinter printer, std::string& reason);
    // Deletes the job in progress.
    bool (*abort_doc)(SpoolerPrinter printer);
    void (*close_printer)(SpoolerPrinter printer);
};

// The datatype of every job: the bytes go to the printer as they are.
inline constexpr char kSpoolerDatatype[] = "RAW";

// Chooses the printer `name` and the spooler's calls; ends a job in
// progress first. `document` names the jobs in the spooler's queue.
void spooler_select(const SpoolerCalls* calls, const std::string& name, const std::string& document);
// Starts the job of the next print when none is open: opens the printer
// and starts a document and its page. False with the reason when the
// printer does not exist or the spooler refuses the job.
bool spooler_ready(std::string& reason);
// Writes all the bytes into the job (starting one when none is open);
// false with the reason when they were not all taken.
bool spooler_write(const void* bytes, std::size_t count, std::string& reason);
// Ends the job in progress, so the spooler prints it; a job that got no
// bytes is deleted instead. False with the reason when the spooler failed.
bool spooler_end_job(std::string& reason);
// Ends the job in progress and forgets the printer.
void spooler_close();
