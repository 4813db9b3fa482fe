# make run: set up, build and run the program.  make test: set up, build and run all tests.
BUILD := build
TEST_BUILD := build-test
SANITIZE_BUILD := build-sanitize
JOBS ?= 2
# Tests that measure arrival times against a MIDI server run alone, after the others, so a
# loaded machine does not push their notes past the tolerance.
TIMED_TESTS := ^(Play|Record)(Jack|Alsa)\.

.PHONY: deps build run screenshots install test test-core test-sanitize bench fuzz clean

deps:
	@scripts/install-deps.sh

# A plain build, as a user or packager makes it: warnings stay warnings.
build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target duzidu-cli

# The editor on the demo song. Without a display it says how to run it and lists the song instead.
run: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target duzidu duzidu-cli
	@$(BUILD)/duzidu-cli demo $(BUILD)/demo.mid
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/duzidu $(BUILD)/demo.mid; \
	else \
	  echo "There is no display here, so the editor cannot open its window. Run 'make run' on a"; \
	  echo "Linux desktop, or without one: xvfb-run $(BUILD)/duzidu $(BUILD)/demo.mid"; \
	  echo "This is the demo song ($(BUILD)/demo.mid) as $(BUILD)/duzidu-cli lists it:"; \
	  echo; \
	  $(BUILD)/duzidu-cli list $(BUILD)/demo.mid; \
	fi

# Pictures of the windows on the demo song, drawn on Qt's offscreen platform.
screenshots: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target ui_tests
	@DUZIDU_SCREENSHOTS=$(CURDIR)/$(BUILD)/screenshots QT_QPA_PLATFORM=offscreen \
	  $(BUILD)/ui_tests --gtest_filter='*Screenshots*' >/dev/null
	@ls $(BUILD)/screenshots/*.png

# The programs, their icons and the desktop entry under PREFIX (/usr/local unless given).
PREFIX ?= /usr/local
install: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target duzidu duzidu-cli
	cmake --install $(BUILD)

test: test-core test-sanitize

# Everything built with g++ with warnings as errors, and every test run.
test-core: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUZIDU_WERROR=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j$(JOBS)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j$(JOBS) -E '$(TIMED_TESTS)'
	ctest --test-dir $(TEST_BUILD) --output-on-failure -R '$(TIMED_TESTS)'

# The core tests again under the address and undefined-behaviour sanitizers, built with clang,
# plus short bounded fuzzing runs of the file reader and the edit commands.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DDUZIDU_SANITIZE=ON -DDUZIDU_FUZZ=ON -DDUZIDU_BENCH=OFF -DDUZIDU_UI=OFF -DDUZIDU_WERROR=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS) -E '$(TIMED_TESTS)'
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -R '$(TIMED_TESTS)'

# The reader's and the edit commands' fuzzers under the sanitizers, FUZZ_TIME seconds each (default
# 10 minutes), from generated songs, in the sanitizer build of test-sanitize. The corpora grow in
# $(SANITIZE_BUILD)/fuzz-corpus; a crash stops the run and leaves its input in
# $(SANITIZE_BUILD)/fuzz-findings.
FUZZ_TIME ?= 600
fuzz: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DDUZIDU_SANITIZE=ON -DDUZIDU_FUZZ=ON -DDUZIDU_BENCH=OFF -DDUZIDU_UI=OFF -DDUZIDU_WERROR=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target seedCorpus readSmfFuzz editFuzz
	@$(SANITIZE_BUILD)/seedCorpus $(SANITIZE_BUILD)/fuzz-seeds
	@mkdir -p $(SANITIZE_BUILD)/fuzz-findings
	@for corpus in readSmf edit; do \
	  mkdir -p $(SANITIZE_BUILD)/fuzz-corpus/$$corpus; \
	  $(SANITIZE_BUILD)/$${corpus}Fuzz -max_total_time=$(FUZZ_TIME) -rss_limit_mb=2048 -timeout=10 \
	    -max_len=8192 -print_final_stats=1 -dict=fuzz/smf.dict \
	    -artifact_prefix=$(SANITIZE_BUILD)/fuzz-findings/$${corpus}- \
	    $(SANITIZE_BUILD)/fuzz-corpus/$$corpus $(SANITIZE_BUILD)/fuzz-seeds/$$corpus || exit 1; \
	done

bench: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target duzidu_bench
	$(BUILD)/duzidu_bench

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(SANITIZE_BUILD)
