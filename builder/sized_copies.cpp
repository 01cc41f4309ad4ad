// builder/sized_copies.cpp -- the popups' smaller copies of their wide
// pictures, so that a phone fetches a picture of about its screen's width:
// img\sized\<picture>.<width>.webp, 480 and 960 pixels wide (each only when
// narrower than its picture). They are made before the walk, only when
// missing or older than their picture: decoded, resized and encoded on
// worker threads (one picture at a time each, as many as the processor has
// cores), while the build's own thread reads and writes the files. A copy
// whose picture is gone is removed. The walk then writes each popup's
// picture line from what was found here.
#include <algorithm>
#include <atomic>
#include <thread>

#include "builder/build_state.h"
#include "common/output_file.h"

namespace {

// One picture whose copies are to be made, and how that went.
struct CopyJob {
    Text PicturePath;
    Text Name;                                 // as the img folder lists it
    std::vector<std::pair<int, Text>> Copies;  // each copy's width and path
    Text Bytes;                                // the picture's, read before the workers start
    std::vector<Text> Made;                    // each copy's bytes, made by a worker
    bool Decoded = true;
    Text UnwrittenPath;  // the copy that could not be written, if any
};

Text SizedFolderPath(const BuildState& state) {
    return state.PictureFolder + Text(kSizedFolder) + "\\";
}

// How many of kSizedWidths are narrower than the picture.
int CopyCount(int width) {
    return static_cast<int>(std::count_if(std::begin(kSizedWidths), std::end(kSizedWidths),
                                          [width](int copy) { return copy < width; }));
}

bool CopyIsCurrent(const Text& copyPath, long long pictureTime) {
    long long copyTime = 0;
    return FileChangeTime(copyPath, copyTime) && copyTime >= pictureTime;
}

// A worker's part: from the picture's bytes to its copies' bytes, touching
// no file and nothing shared.
void MakeCopies(CopyJob& job) {
    PicturePixels pixels;
    job.Decoded = DecodePicture(job.Bytes, pixels);
    PicturePixels copy;
    for (size_t k = 0; job.Decoded && k < job.Copies.size(); ++k) {
        job.Made.emplace_back();
        job.Decoded =
            ResizePicture(pixels, job.Copies[k].first, copy) && EncodeWebP(copy, job.Made.back());
    }
    job.Bytes = Text();
}

// Each worker takes the next picture until none is left; the jobs' results
// are read only after every worker has ended.
void RunWorkers(std::vector<CopyJob>& jobs, size_t from, size_t to) {
    std::atomic<size_t> next{from};
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (size_t k = 0; k < std::min(cores, to - from); ++k) {
        workers.emplace_back([&jobs, &next, to] {
            for (size_t i = next.fetch_add(1); i < to; i = next.fetch_add(1))
                MakeCopies(jobs[i]);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
}

// A copy that could not be written whole is removed, so that it is not
// taken for a current one by the next build.
void WriteCopies(CopyJob& job) {
    for (size_t k = 0; job.Decoded && k < job.Made.size(); ++k) {
        const Text& path = job.Copies[k].second;
        if (!WriteWholeFile(path, job.Made[k])) {
            RemoveFile(path);
            job.UnwrittenPath = path;
            return;
        }
    }
    job.Made = std::vector<Text>();
}

// The files are read and written on this thread alone, a batch of pictures
// at a time (a few for each core), so that only a batch's pictures are held.
void RunCopyJobs(std::vector<CopyJob>& jobs) {
    if (jobs.empty()) return;
    PrepareSizedCopies();
    const size_t batch = 4 * std::max(1u, std::thread::hardware_concurrency());
    for (size_t from = 0; from < jobs.size(); from += batch) {
        const size_t to = std::min(jobs.size(), from + batch);
        for (size_t i = from; i < to; ++i) {
            if (!ReadFileBytes(jobs[i].PicturePath, jobs[i].Bytes)) jobs[i].Bytes.clear();
        }
        RunWorkers(jobs, from, to);
        for (size_t i = from; i < to; ++i)
            WriteCopies(jobs[i]);
    }
}

// The picture's copies to make, none when they are all current.
void PlanCopies(BuildState& state, const Text& name, int copies, std::vector<CopyJob>& jobs) {
    const Text picturePath = state.PictureFolder + name;
    long long pictureTime = 0;
    if (!FileChangeTime(picturePath, pictureTime)) return;
    CopyJob job{picturePath, name, {}, {}, {}, true, {}};
    for (int k = 0; k < copies; ++k) {
        const Text copyPath = SizedFolderPath(state) + SizedCopyName(name, kSizedWidths[k]);
        if (!CopyIsCurrent(copyPath, pictureTime))
            job.Copies.emplace_back(kSizedWidths[k], copyPath);
    }
    if (!job.Copies.empty()) jobs.push_back(std::move(job));
}

void TakeCopyOutcomes(BuildState& state, const std::vector<CopyJob>& jobs) {
    for (const CopyJob& job : jobs) {
        if (job.Decoded && job.UnwrittenPath.empty()) continue;
        state.PopupPictures[job.Name].Copies = 0;
        if (!job.Decoded) {
            AddWarningLine(state, "img/" + ReadableText(job.Name) +
                                      " cannot be decoded: its popup gets no smaller copies");
        } else {
            AddProblem(state.Problems, ProblemCannotWrite(PlatformPathText(job.UnwrittenPath)));
        }
    }
}

// The picture a name of img\sized\ is a copy of, or empty text for a name
// that is not one of the copies' names.
TextView PictureOfCopy(TextView name) {
    for (const int width : kSizedWidths) {
        const Text end = "." + NumberText(width) + ".webp";
        if (name.size() > end.size() && name.substr(name.size() - end.size()) == end)
            return name.substr(0, name.size() - end.size());
    }
    return TextView();
}

void RemoveOrphanCopies(BuildState& state) {
    const Text folder = SizedFolderPath(state);
    NameList names;
    if (!ListFolderNames(folder, names)) return;
    for (size_t i = 0; i < NameCount(names); ++i) {
        const TextView picture = PictureOfCopy(NameAt(names, i));
        if (!picture.empty() && !PathExists(state.PictureFolder + Text(picture)))
            RemoveFile(folder + Text(NameAt(names, i)));
    }
}

}  // namespace

Text SizedCopyName(TextView picture, int width) {
    return Text(picture) + "." + NumberText(width) + ".webp";
}

// The pictures that a gallery can list are those of img named
// *_screenshot*.*; their sizes are read here once, for the walk too.
void MakeSizedCopies(BuildState& state) {
    std::vector<Text> names;
    for (const TextView name : ListPictures(state, "*", "_screenshot*.*"))
        names.emplace_back(name);
    std::vector<CopyJob> jobs;
    for (const Text& name : names) {
        PopupPicture picture;
        picture.SizeKnown =
            ReadPictureSize(state.PictureFolder + name, state.Room.PictureHeader, picture.Size);
        if (picture.SizeKnown) picture.Copies = CopyCount(picture.Size.Width);
        if (picture.Copies > 0) PlanCopies(state, name, picture.Copies, jobs);
        state.PopupPictures.insert_or_assign(name, picture);
    }
    if (!jobs.empty() && !MakeFolder(SizedFolderPath(state))) {
        AddProblem(state.Problems,
                   ProblemCannotCreateFolder(PlatformPathText(SizedFolderPath(state))));
        for (CopyJob& job : jobs)
            state.PopupPictures[job.Name].Copies = 0;
        jobs.clear();
    }
    RunCopyJobs(jobs);
    TakeCopyOutcomes(state, jobs);
    RemoveOrphanCopies(state);
}

const PopupPicture* FindPopupPicture(const BuildState& state, TextView name) {
    const auto found = state.PopupPictures.find(name);
    return found == state.PopupPictures.end() ? nullptr : &found->second;
}
