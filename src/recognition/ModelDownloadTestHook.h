#pragma once

class ModelDownloader;

// Test hook for tests of the real program, never a user setting: with
// TALVINKO_TEST_MODEL_REPOSITORY set (e.g. http://127.0.0.1:8000/models) the
// downloader fetches from there, and TALVINKO_TEST_MODEL_SHA1 replaces the
// published checksums of the models it names ("medium=<sha1>,largeTurbo=<sha1>").
// Without the variables nothing changes.
void applyModelDownloadTestHook(ModelDownloader& downloader);
