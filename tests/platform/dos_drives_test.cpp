// The drive table: free space and allocation information per drive, the
// current drive and directory with their changes, C:'s private root, and
// how DOS names become host paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dos_errors.h"
#include "platform/drives.h"
#include "tests/platform/dos_fixture.h"

namespace {

class DosDrives : public DosTest {};

// The buffer is PATH_MAX long; if getcwd fails the result is empty, so comparisons fail instead of
// reading a bad buffer.
std::string working_dir() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? here : "";
}

TEST_F(DosDrives, FreeSpaceAndMediaPerDrive) {
    std::string a_root = tmp / "a";
    ASSERT_EQ(mkdir(a_root.c_str(), 0700), 0);
    // A: is given a fixed free-space figure and D: a figure of 0, which reads as a full disk.
    drive_configure('A', DriveConfig{a_root, kMediaFloppy, 1457664});
    drive_configure('D', DriveConfig{c_root, kMediaFixedDisk, 0});

    // Drive numbers are 1-based here, so 1 is A:, 2 is B:, 3 is C:, and 0 is the current drive,
    // C:. Unconfigured drives and numbers past the letters give -1.
    EXPECT_EQ(dos_disk_free(1), 1457664);  // A:
    EXPECT_EQ(dos_disk_free(4), 0);        // D:, a full disk
    EXPECT_GT(dos_disk_free(3), 0);        // C:, the host's figure
    EXPECT_EQ(dos_disk_free(0), dos_disk_free(3));
    EXPECT_EQ(dos_disk_free(2), -1);  // B: does not exist
    EXPECT_EQ(dos_disk_free(27), -1);

    DriveAllocation info;
    ASSERT_EQ(dos_allocation_info(0, info), kDosOk);
    EXPECT_EQ(info.media, kMediaFixedDisk);
    // The free space rebuilt from clusters, sectors per cluster and bytes per sector must equal
    // the byte figure from dos_disk_free.
    EXPECT_EQ(static_cast<int64_t>(info.free_clusters * info.sectors_per_cluster * info.bytes_per_sector),
              dos_disk_free(0));
    ASSERT_EQ(dos_allocation_info(1, info), kDosOk);
    EXPECT_EQ(info.media, kMediaFloppy);
    EXPECT_EQ(dos_allocation_info(2, info), kDosInvalidDrive);

    // With an empty root, C: reports -1, as a missing drive does.
    drive_configure('C', DriveConfig{"", kMediaFixedDisk, -1});  // a root that is not there
    EXPECT_EQ(dos_disk_free(0), -1);
}

TEST_F(DosDrives, CurrentDirectoryOutsideTheRootFindsItsWayBack) {
    std::string work = tmp / "work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    ASSERT_EQ(chdir(work.c_str()), 0);
    // dos_current_drive counts from 0, so 2 is C:.
    EXPECT_EQ(dos_current_drive(), 2);
    std::string dir;
    ASSERT_EQ(dos_get_current_directory(0, dir), kDosOk);
    // tmp/work lies beside tmp/c, C:'s root, so the DOS path climbs out of the root with "..".
    // Changing to it from c_root leads back to tmp/work.
    EXPECT_EQ(dir, "C:\\..\\work");  // the root is tmp/c
    ASSERT_EQ(chdir(c_root.c_str()), 0);
    ASSERT_EQ(dos_change_directory(dir), kDosOk);
    EXPECT_EQ(working_dir(), std::filesystem::canonical(work).string());
    // A failed change leaves the host working directory where it was.
    EXPECT_EQ(dos_change_directory("C:\\NO\\SUCH"), kDosPathNotFound);
    EXPECT_EQ(working_dir(), std::filesystem::canonical(work).string());
}

TEST_F(DosDrives, ChangingToAnotherDriveKeepsEachDrivesDirectory) {
    std::string a_root = tmp / "a";
    ASSERT_EQ(mkdir(a_root.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((a_root + "/Sub").c_str(), 0700), 0);
    drive_configure('A', DriveConfig{a_root, kMediaFloppy, -1});
    ASSERT_EQ(chdir(c_root.c_str()), 0);

    // "SUB" finds the directory "Sub" in any case; the change also makes A: the current drive, and
    // the directory is reported with its real case.
    ASSERT_EQ(dos_change_directory("A:\\SUB"), kDosOk);
    EXPECT_EQ(dos_current_drive(), 0);
    std::string dir;
    dos_get_current_directory(0, dir);
    EXPECT_EQ(dir, "A:\\Sub");
    // Each drive keeps its own directory, and C: was left at its root.
    dos_get_current_directory(3, dir);
    EXPECT_EQ(dir, "C:\\");  // C: kept its directory, its root
    DriveAllocation info;
    ASSERT_EQ(dos_allocation_info(0, info), kDosOk);
    EXPECT_EQ(info.media, kMediaFloppy);

    // "C:" alone selects the drive and returns to the directory it kept, and the host working
    // directory follows.
    ASSERT_EQ(dos_change_directory("C:"), kDosOk);
    EXPECT_EQ(dos_current_drive(), 2);
    EXPECT_EQ(working_dir(), std::filesystem::canonical(c_root).string());
    dos_get_current_directory(1, dir);
    EXPECT_EQ(dir, "A:\\Sub");
    // An unconfigured letter and drive number 16 are both refused, and the current drive stays C:.
    EXPECT_EQ(dos_change_directory("Q:"), kDosInvalidDrive);
    EXPECT_EQ(dos_select_drive(16), kDosInvalidDrive);
    EXPECT_EQ(dos_current_drive(), 2);
}

TEST_F(DosDrives, NamesBecomeHostPaths) {
    ASSERT_EQ(mkdir((c_root + "/Dir").c_str(), 0700), 0);
    const struct {
        std::string name;
        DosDevice device;
        std::string path;
    } cases[] = {
        {"C:\\DIR\\NEW.TXT", DosDevice::none, c_root + "/Dir/NEW.TXT"},
        {"C:/dir/./x", DosDevice::none, c_root + "/Dir/x"},
        {"\\dir", DosDevice::none, c_root + "/Dir"},
        {"/etc/hostname", DosDevice::none, "/etc/hostname"},
        {"relative.txt", DosDevice::none, "relative.txt"},
        {"LPT1", DosDevice::printer, "LPT1"},
        {"prn", DosDevice::printer, "prn"},
        {"C:\\DIR\\LPT1.TXT", DosDevice::printer, "C:\\DIR\\LPT1.TXT"},
        {"lpt1:", DosDevice::printer, "lpt1:"},
        {"NUL", DosDevice::nul, "NUL"},
        {"EMMXXXX0", DosDevice::ems, "EMMXXXX0"},
        {"NULL", DosDevice::none, "NULL"},
        {"LPT12", DosDevice::none, "LPT12"},
    };
    // Drive-letter paths map under c_root, matching existing entries in any case ("DIR" finds
    // "Dir") and keeping new names as typed. A leading backslash means C:'s root. Host-absolute
    // and relative paths pass through unchanged. Device names are recognised even with a colon, an
    // extension or a directory, and are kept as typed; NULL and LPT12 are not devices.
    for (const auto& c : cases) {
        HostName host;
        ASSERT_EQ(dos_resolve_name(c.name, host), kDosOk) << c.name;
        EXPECT_EQ(host.device, c.device) << c.name;
        EXPECT_EQ(host.path, c.path) << c.name;
    }
    HostName host;
    EXPECT_EQ(dos_resolve_name("B:\\X", host), kDosPathNotFound);
    std::string full;
    ASSERT_EQ(chdir(c_root.c_str()), 0);
    // The relative DOS name is resolved against the host working directory, with its case matched
    // to "Dir".
    ASSERT_EQ(dos_full_path("dir\\file", full), kDosOk);
    EXPECT_EQ(full, std::filesystem::canonical(c_root).string() + "/Dir/file");
}

// C:'s own root: a directory of the user's, made safely on first use.
TEST_F(DosDrives, PrivateRootIsMadeClosedAndNeverALink) {
    // XDG_RUNTIME_DIR is pointed at tmp so that the private root is made there as "octavo"; the
    // old value is saved and restored at the end.
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string saved_value = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", tmp.path.c_str(), 1);
    std::string expected = tmp / "octavo";

    EXPECT_EQ(drive_private_root(), expected);
    struct stat st {};
    // lstat rather than stat, so that a link would show as a link and not as the directory it
    // points to.
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A root opened to 0777 is closed again to 0700 by the next call.
    chmod(expected.c_str(), 0777);  // ours but open: closed again
    EXPECT_EQ(drive_private_root(), expected);
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The default C: uses it, made on demand.
    drives_start();
    std::string dir;
    ASSERT_EQ(dos_get_current_directory(0, dir), kDosOk);
    EXPECT_EQ(dir.substr(0, 3), "C:\\");
    HostName host;
    ASSERT_EQ(dos_resolve_name("C:\\OCSWAP1.$$$", host), kDosOk);
    EXPECT_EQ(host.path, expected + "/OCSWAP1.$$$");

    ASSERT_EQ(rmdir(expected.c_str()), 0);
    std::string elsewhere = tmp / "elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    // With the root replaced by a link, drive_private_root returns "", and a restarted C: has no
    // root: its free space is -1 and its names are not found.
    ASSERT_EQ(symlink(elsewhere.c_str(), expected.c_str()), 0);
    EXPECT_EQ(drive_private_root(), "");
    drives_start();
    EXPECT_EQ(dos_disk_free(0), -1);
    EXPECT_EQ(dos_resolve_name("C:\\OCSWAP1.$$$", host), kDosPathNotFound);

    if (saved)
        setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
