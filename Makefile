# make run: set up, build and run the program.  make test: set up, build and run all tests.
BUILD := build
SANITIZE_BUILD := build-sanitize
JOBS ?= 2

.PHONY: deps build run test test-core test-sanitize bench clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@$(BUILD)/duzidu-cli demo $(BUILD)/demo.mid
	@$(BUILD)/duzidu-cli list $(BUILD)/demo.mid
	@echo
	@echo "This is the event list of the demo song ($(BUILD)/demo.mid). The desktop windows come later;"
	@echo "until then, $(BUILD)/duzidu-cli works on files (run it without arguments for its commands)."

test: test-core test-sanitize

test-core: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The core tests again under the address and undefined-behaviour sanitizers, built with clang,
# plus a short bounded fuzzing run of the file reader.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_COMPILER=clang++ -DDUZIDU_SANITIZE=ON -DDUZIDU_FUZZ=ON -DDUZIDU_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

bench: build
	$(BUILD)/duzidu_bench

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
