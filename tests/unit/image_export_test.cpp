// Copying the finished image to the clipboard and saving it as a file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>

#include "bridge/save_file_name.hpp"
#include "support/app_harness.hpp"

namespace quorvelle {
namespace {

using namespace std::chrono_literals;
using testing::AppHarness;
using testing::read_file;

namespace fs = std::filesystem;

// "\x89PNG\r\n\x1a\n" followed by "data".
constexpr const char* kPngUrl = "data:image/png;base64,iVBORw0KGgpkYXRh";
// These are the 12 bytes that the 16 Base64 characters of kPngUrl decode to. There is no NUL among
// them, so building the string from a literal does not cut it short.
const std::string kPngBytes = "\x89PNG\r\n\x1a\ndata";

// The URL is inserted without escaping, so a backslash in it starts a JSON escape; one test uses
// this to send a line break.
std::string body(std::string_view data_url) {
    return "{\"dataUrl\":\"" + std::string(data_url) + "\"}";
}

// 2024-06-10 12:00:00 UTC
const auto kJune2024 = std::chrono::system_clock::time_point(1718020800s);

class Export : public ::testing::Test {
protected:
    // A cycle is open on one overlay.
    Export() {
        EXPECT_TRUE(h.setup().ok());
        // The steps depend on their order: the picture must be there before the capture takes it,
        // the overlay reports ready before the start, and the cycle opens only once the queued
        // thread has run. The log is cleared last, so it later shows only what the export did.
        h.fakes.screen.capture = testing::make_capture({{0, 0, 2, 2}});
        h.call("overlay_ready", "", "overlay-0");
        h.call("start_capture");
        h.fakes.threads.run_pending();
        h.fakes.windows.clear_log();
        h.fakes.clock.current = kJune2024;
    }

    // "get_capture" replies the picture's bytes while a cycle is open and empty bytes once it has
    // ended, so it serves as a probe without side effects on the cycle.
    bool cycle_open() { return !h.call("get_capture", R"({"index":0})").bytes.empty(); }
    std::vector<std::string> overlay_resets() {
        return h.fakes.windows.log_matching("emit overlay-0 overlay:reset");
    }

    AppHarness h;
};

TEST_F(Export, CopyPutsThePixelsOnTheClipboardThenEndsTheCycleThenNotifies) {
    // The hook runs on window requests. Hiding the overlay marks the end of the cycle, and looking
    // at the other fakes at that moment turns the required order into two checks: the clipboard is
    // already filled and the notification has not yet been shown.
    h.fakes.windows.after_request = [this](const std::string& entry) {
        if (entry != "hide overlay-0") return;
        EXPECT_TRUE(h.fakes.clipboard.content().has_value()) << "clipboard before end_capture";
        EXPECT_TRUE(h.fakes.notifier.shown().empty()) << "notification after end_capture";
    };
    const Reply reply = h.call("copy_image", body(kPngUrl), "overlay-0");
    EXPECT_EQ(reply.kind, Reply::Kind::Json);
    EXPECT_EQ(reply.text, "null");
    // The decoder receives the bytes after Base64 decoding, not the data URL.
    ASSERT_EQ(h.fakes.image_decoder.inputs.size(), 1u);
    EXPECT_EQ(std::string(h.fakes.image_decoder.inputs[0].begin(),
                          h.fakes.image_decoder.inputs[0].end()),
              kPngBytes);
    const auto content = h.fakes.clipboard.content();
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->width, 2u);
    EXPECT_EQ(content->pixels, h.fakes.image_decoder.image.pixels);
    // The bytes that came in are passed on as they are, without encoding the decoded pixels again.
    EXPECT_EQ(h.fakes.clipboard.png(), h.fakes.image_decoder.inputs[0]) << "the PNG goes along";
    EXPECT_EQ(overlay_resets().size(), 1u);
    EXPECT_FALSE(cycle_open());
    EXPECT_EQ(h.fakes.notifier.shown(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Quorvelle Print", "Captura copiada para a área de transferência"}}));
}

TEST_F(Export, CopyFailuresReplyTheirTextAndLeaveTheOverlaysOpen) {
    struct Case {
        std::string data_url;
        std::optional<std::string> decoder_failure;
        std::optional<std::string> clipboard_failure;
        std::string expected_error;  // a prefix
    };
    // "abc" has no comma to separate header from data. Sixteen Base64 characters already form
    // whole groups, so one more "=" is an error, and so is a space inside. Empty data is valid
    // Base64 and gets as far as the decoder, which refuses it. The last case decodes well and
    // fails only at the clipboard.
    const std::vector<Case> cases = {
        {"abc", {}, {}, "data URL inválida"},
        {"data:image/png;base64,iVBORw0KGgpkYXRh=", {}, {}, "Base64 inválido"},
        {"data:image/png;base64,iVBORw0K GgpkYXRh", {}, {}, "Base64 inválido"},
        {kPngUrl, "PNG corrompido", {}, "PNG corrompido"},
        {"data:image/png;base64,", "imagem vazia", {}, "imagem vazia"},
        {kPngUrl, {}, "área de transferência ocupada", "área de transferência ocupada"},
    };
    for (const Case& c : cases) {
        // Both failures are set on every turn, so an empty value clears what the case before had
        // left.
        h.fakes.image_decoder.failure = c.decoder_failure;
        h.fakes.clipboard.failure = c.clipboard_failure;
        const Reply reply = h.call("copy_image", body(c.data_url), "overlay-0");
        EXPECT_EQ(reply.kind, Reply::Kind::Error) << c.data_url;
        EXPECT_TRUE(reply.text.starts_with(c.expected_error)) << reply.text;
        EXPECT_TRUE(h.fakes.windows.log().empty());
        // The cases share one fixture, so each needs the cycle that the failed copy before it left
        // open.
        EXPECT_TRUE(cycle_open());
        EXPECT_TRUE(h.fakes.notifier.shown().empty());
    }
}

TEST_F(Export, CopyStandsWhenTheNotificationFails) {
    h.fakes.notifier.fails = true;
    // By the time the notification is attempted the clipboard is filled and the cycle has ended,
    // so its failure is not reported as a failed copy.
    EXPECT_EQ(h.call("copy_image", body(kPngUrl), "overlay-0").text, "null");
    EXPECT_TRUE(h.fakes.clipboard.content().has_value());
}

// The body of "copy_pixels": width and height (little-endian), then the pixels.
std::string pixel_body(std::uint32_t width, std::uint32_t height, const std::string& pixels) {
    std::string body;
    for (const std::uint32_t side : {width, height}) {
        // Lowest byte first: 2 becomes 02 00 00 00, and 16385 (0x4001) becomes 01 40 00 00.
        for (int shift = 0; shift < 32; shift += 8) body.push_back(static_cast<char>((side >> shift) & 0xff));
    }
    // The number of pixel bytes is not checked against the sides, which lets the tests build
    // bodies that do not add up.
    return body + pixels;
}

TEST_F(Export, CopiedPixelsAreEncodedHereAndGoOnTheClipboardWithTheirPng) {
    // Two pixels whose bytes would show a swapped or shifted channel.
    const std::string pixels = {1, 2, 3, 4, 5, 6, 7, '\xff'};
    // Two by one pixels at four bytes each make the 8 bytes of the body.
    const Reply reply = h.call("copy_pixels", pixel_body(2, 1, pixels), "overlay-0");
    EXPECT_EQ(reply.kind, Reply::Kind::Json);
    EXPECT_EQ(reply.text, "null");
    // Converting each char to an unsigned byte turns '\xff' into 255 even where char is signed.
    const std::vector<std::uint8_t> expected(pixels.begin(), pixels.end());
    ASSERT_EQ(h.fakes.image_encoder.inputs.size(), 1u);
    EXPECT_EQ(h.fakes.image_encoder.inputs[0].width, 2u);
    EXPECT_EQ(h.fakes.image_encoder.inputs[0].height, 1u);
    EXPECT_EQ(h.fakes.image_encoder.inputs[0].pixels, expected);
    const auto content = h.fakes.clipboard.content();
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->pixels, expected);
    // Here no PNG came from the page, so the clipboard gets the one the encoder made.
    EXPECT_EQ(h.fakes.clipboard.png(), h.fakes.image_encoder.png);
    EXPECT_TRUE(h.fakes.image_decoder.inputs.empty()) << "nothing to decode";
    EXPECT_FALSE(cycle_open());
    EXPECT_EQ(h.fakes.notifier.shown(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Quorvelle Print", "Captura copiada para a área de transferência"}}));
}

TEST_F(Export, UnusablePixelBodiesAndEncoderFailuresLeaveTheOverlaysOpen) {
    const std::string one_pixel(4, '\x7f');
    struct Case {
        // Names the case in failure messages, since the body itself is binary.
        const char* name;
        std::string body;
        std::optional<std::string> encoder_failure;
        std::string expected_error;
    };
    // The header takes 8 bytes, so 7 are too few. One pixel needs exactly 4 more, and both 3 and 5
    // are refused. The body that is too wide carries the right 65540 bytes, so its width alone is
    // the reason. In the last case the body is valid and the encoder's own text becomes the reply.
    const std::vector<Case> cases = {
        {"empty", "", {}, "imagem inválida"},
        {"header cut short", pixel_body(1, 1, "").substr(0, 7), {}, "imagem inválida"},
        {"no width", pixel_body(0, 1, ""), {}, "imagem inválida"},
        {"no height", pixel_body(1, 0, ""), {}, "imagem inválida"},
        {"a byte short", pixel_body(1, 1, one_pixel.substr(1)), {}, "imagem inválida"},
        {"a byte over", pixel_body(1, 1, one_pixel + "x"), {}, "imagem inválida"},
        {"too wide", pixel_body(16385, 1, std::string(16385 * 4, '\0')), {}, "imagem inválida"},
        {"encoder fails", pixel_body(1, 1, one_pixel), "sem memória", "sem memória"},
    };
    for (const Case& c : cases) {
        // An empty value clears the failure, so each case meets only its own.
        h.fakes.image_encoder.failure = c.encoder_failure;
        const Reply reply = h.call("copy_pixels", c.body, "overlay-0");
        EXPECT_EQ(reply.kind, Reply::Kind::Error) << c.name;
        // The whole text is compared here, not just its beginning.
        EXPECT_EQ(reply.text, c.expected_error) << c.name;
        EXPECT_FALSE(h.fakes.clipboard.content().has_value()) << c.name;
        EXPECT_TRUE(cycle_open()) << c.name;
        EXPECT_TRUE(h.fakes.notifier.shown().empty()) << c.name;
    }
}

TEST_F(Export, SaveEndsTheCycleAndRepliesBeforeTheDialogAnswers) {
    h.fakes.paths.pictures = h.folder.path();
    // Prepared before the call, but read only when the worker opens the dialog.
    h.fakes.save_dialog.answer = h.folder.path() / "shot.png";
    const Reply reply = h.call("save_image", body(kPngUrl), "overlay-0");
    EXPECT_EQ(reply.kind, Reply::Kind::Json);
    EXPECT_EQ(reply.text, "null");
    // The overlays must be gone before the dialog appears, so the cycle ends with the reply and
    // not with the user's answer.
    EXPECT_FALSE(cycle_open());
    EXPECT_EQ(overlay_resets().size(), 1u);
    EXPECT_TRUE(h.fakes.save_dialog.requests().empty()) << "the dialog runs on a worker";
    EXPECT_EQ(h.fakes.threads.pending(), 1u);

    // Runs the worker: it asks for the path, writes the file and then notifies.
    h.fakes.threads.run_pending();
    const auto requests = h.fakes.save_dialog.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Salvar captura");
    // The number is the fake clock's time, 2024-06-10 12:00:00 UTC, in seconds since 1970.
    EXPECT_EQ(requests[0].suggested_name, "QuorvellePrint_1718020800.png");
    EXPECT_EQ(requests[0].start_folder, h.folder.path());
    EXPECT_EQ(requests[0].filter_name, "Imagem PNG");
    EXPECT_EQ(requests[0].filter_extensions, std::vector<std::string>{"png"});
    EXPECT_EQ(read_file(h.folder.path() / "shot.png"), kPngBytes);
    EXPECT_EQ(h.fakes.notifier.shown(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Quorvelle Print", "Captura salva com sucesso"}}));
}

TEST_F(Export, SaveWritesTheBytesUnchangedWhateverTheyAre) {
    const fs::path target = h.folder.path() / "existing.png";
    // Much longer than the 5 bytes written next, so a tail of the old content would show if the
    // file were overwritten without being shortened.
    testing::write_file(target, std::string(1000, 'x'));
    h.fakes.save_dialog.answer = target;
    // The declared type is plain text, and the save goes ahead: only the data after the comma
    // matters.
    h.call("save_image", body("data:text/plain,aGVsbG8="));
    h.fakes.threads.run_pending();
    EXPECT_EQ(read_file(target), "hello") << "the old content is replaced whole";
    EXPECT_TRUE(h.fakes.image_decoder.inputs.empty()) << "saving never decodes the image";

    // The cycle ended with the first save, and a further save still works. Empty data is written
    // as an empty file and counts as a success, hence the second notification.
    h.call("save_image", body("data:image/png;base64,"));
    h.fakes.threads.run_pending();
    EXPECT_EQ(read_file(target), "");
    EXPECT_EQ(h.fakes.notifier.shown().size(), 2u);
}

TEST_F(Export, SaveStartsInTheCurrentFolderWithoutPicturesFolder) {
    h.fakes.paths.pictures.reset();
    h.call("save_image", body(kPngUrl));
    h.fakes.threads.run_pending();
    ASSERT_EQ(h.fakes.save_dialog.requests().size(), 1u);
    // Without a pictures folder the dialog still gets a usable start, the relative path ".".
    EXPECT_EQ(h.fakes.save_dialog.requests()[0].start_folder, fs::path("."));
}

TEST_F(Export, CancelledDialogShowsNothing) {
    // An empty answer stands for a cancelled dialog. It is neither a success nor a failure, so no
    // notification of either kind may appear.
    h.fakes.save_dialog.answer.reset();
    h.call("save_image", body(kPngUrl));
    h.fakes.threads.run_pending();
    EXPECT_EQ(h.fakes.save_dialog.requests().size(), 1u);
    EXPECT_TRUE(h.fakes.notifier.shown().empty());
    EXPECT_FALSE(cycle_open()) << "the capture is not restored";
}

#ifndef _WIN32  // a full disk, simulated with a POSIX file size limit
// Files may grow only to `bytes` while it lives: a longer write fails the way
// it does on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // A write beyond the limit raises SIGXFSZ, which by default ends the process. When the
        // signal is ignored, the write returns an error that the program can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit holds for the whole process, so it must be lifted before other tests write files.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

TEST_F(Export, FailedSaveKeepsTheOldFileAndSaysSo) {
    const fs::path existing = h.folder.path() / "existing.png";
    const std::string old_png = "\x89PNG old picture";
    testing::write_file(existing, old_png);
    const auto failure = std::pair<std::string, std::string>{"Quorvelle Print",
                                                             "Não foi possível salvar a captura"};
    // 8 KiB of zero bytes, more than the disk will take.
    const std::string big_url = "data:image/png;base64," + std::string(8192 / 3 * 4, 'A');
    {
        // The URL's 2730 * 4 = 10920 characters decode to 8190 bytes, well over the 1024 allowed.
        // The worker has to run inside this block, because the write happens there; the limit is
        // gone again before the second save.
        const FileSizeLimit full_disk(1024);
        h.fakes.save_dialog.answer = existing;
        h.call("save_image", body(big_url));
        h.fakes.threads.run_pending();
    }
    // The old picture survives in full, so the target may not be emptied or partly written before
    // the new content is known to fit.
    EXPECT_EQ(read_file(existing), old_png);
    EXPECT_EQ(h.fakes.notifier.shown(), std::vector{failure});

    // A second way to fail: the folder does not exist, and saving must not create it.
    h.fakes.save_dialog.answer = h.folder.path() / "missing-folder" / "shot.png";
    h.call("save_image", body(kPngUrl));
    h.fakes.threads.run_pending();
    EXPECT_FALSE(fs::exists(h.folder.path() / "missing-folder"));
    EXPECT_EQ(h.fakes.notifier.shown(), (std::vector{failure, failure}));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(h.folder.path())) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{existing}) << "no temporary file is left behind";
}
#endif

TEST_F(Export, SaveWithAnUnreadableDataUrlChangesNothing) {
    // "abc" has no comma. "Zh==" would give the letter "f", but its unused last bits are 0001
    // instead of zero, so it is refused. In the third one the JSON escape puts a line break after
    // valid Base64.
    for (const std::string url : {"abc", "data:,Zh==", "data:,Zm9v\\n"}) {
        const Reply reply = h.call("save_image", body(url));
        EXPECT_EQ(reply.kind, Reply::Kind::Error);
        EXPECT_TRUE(cycle_open());
        EXPECT_TRUE(h.fakes.windows.log().empty());
        // The URL is decoded before the cycle ends and before a worker is queued, so an error can
        // still be replied while the overlays are open.
        EXPECT_EQ(h.fakes.threads.pending(), 0u);
    }
}

TEST_F(Export, SavesInTheSameSecondSuggestTheSameNameAndKeepTheirOwnBytes) {
    const fs::path a = h.folder.path() / "a.png";
    const fs::path b = h.folder.path() / "b.png";
    h.fakes.save_dialog.answer = a;
    h.call("save_image", body("data:,YWFh"));
    h.fakes.threads.run_pending();
    // The clock stood on a whole second, so 999 ms later it is still the same one.
    h.fakes.clock.current += 999ms;
    h.fakes.save_dialog.answer = b;
    h.call("save_image", body("data:,YmJi"));
    h.fakes.threads.run_pending();
    const auto requests = h.fakes.save_dialog.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Equal suggestions are accepted because the dialog's answer decides the path; the two saves
    // go to different files.
    EXPECT_EQ(requests[0].suggested_name, requests[1].suggested_name);
    EXPECT_EQ(read_file(a), "aaa");
    EXPECT_EQ(read_file(b), "bbb");
}

TEST(SaveFileName, WholeUtcSecondsSince1970) {
    using std::chrono::system_clock;
    // Fractions are dropped, so 999 ms more changes nothing. Times before 1970 give 0, which keeps
    // a minus sign out of the name: both -1500 ms and a whole day earlier end up there. The number
    // is not padded, as 9 seconds shows.
    const std::vector<std::pair<system_clock::time_point, std::string>> cases = {
        {kJune2024, "QuorvellePrint_1718020800.png"},
        {kJune2024 + 999ms, "QuorvellePrint_1718020800.png"},
        {system_clock::time_point{}, "QuorvellePrint_0.png"},
        {system_clock::time_point(-1500ms), "QuorvellePrint_0.png"},
        {system_clock::time_point(-86400s), "QuorvellePrint_0.png"},
        {system_clock::time_point(9s), "QuorvellePrint_9.png"},
    };
    for (const auto& [time, expected] : cases) {
        EXPECT_EQ(suggested_file_name(time), expected);
    }
}

}  // namespace
}  // namespace quorvelle
