# Entry points: `make` builds, `make test` builds and runs every test, `make demo` runs the
# installer on the sample medium. The build folder re-configures when CMAKE_FLAGS changes.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test demo fuzz clean check-layers format check-format bench screenshots

all: build

deps:
	@scripts/install-deps.sh

# The flags the build folder was configured with; rewritten (and so re-configuring) only when they change.
FLAGS_STAMP := $(BUILD)/.cmake-flags
$(shell mkdir -p $(BUILD) && (echo '$(CMAKE_FLAGS)' | cmp -s - $(FLAGS_STAMP) || echo '$(CMAKE_FLAGS)' > $(FLAGS_STAMP)))

$(BUILD)/CMakeCache.txt: $(FLAGS_STAMP)
	@$(MAKE) --no-print-directory deps
	rm -f $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -LE soak

# The performance benchmarks, built and run one after the other, ending with one table of their
# ratios against their references and goals (each a median of five interleaved repetitions).
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target bench_ratios
	@scripts/bench-table.sh $(BUILD)

check-layers:
	@scripts/check-layers.sh

FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format:
	@clang-format -i $(FORMAT_FILES) && echo "format: $(words $(FORMAT_FILES)) files formatted"

check-format:
	@clang-format --dry-run --Werror $(FORMAT_FILES) && echo "check-format: every file is formatted"

# The main job: the sample medium installed and uninstalled on a fresh simulated machine. The
# build (one target, so one progress) shows a line as soon as its percentage rises above the
# highest so far (parallel jobs print theirs a little out of order); its whole output is kept in
# the log, whose end is shown when it fails.
demo: SHELL := /bin/bash
demo: .SHELLFLAGS := -o pipefail -c
demo: configure
	@echo "Building Vornel and winsim (output in $(BUILD)/demo-build.log) ..."
	@cmake --build $(BUILD) -j $(JOBS) --target demo_programs 2>&1 | tee $(BUILD)/demo-build.log | \
	  { high=-1; step='^\[ *([0-9]+)(%|/[0-9]+)\]'; while IFS= read -r line; do \
	      if [[ $$line =~ $$step ]] && (( BASH_REMATCH[1] > high )); then echo "  $$line"; high=$${BASH_REMATCH[1]}; fi; \
	    done; } || \
	  { tail -n 30 $(BUILD)/demo-build.log; exit 1; }
	@demo/run-demo.sh $(BUILD)

# PNG pictures of the windows that the screen tests (label gui) name while they work them on a
# virtual X display (13 of ten windows; see the README), in $(BUILD)/screenshots.
SHOTS = $(abspath $(BUILD))/screenshots
screenshots: build
	rm -rf $(SHOTS) && mkdir -p $(SHOTS)
	cd $(BUILD) && VORNEL_SCREENSHOTS_DIR=$(SHOTS) ctest --output-on-failure -j $(JOBS) -L gui
	@ls $(SHOTS)

# One fuzz target (T=name, a folder of fuzz/corpus) run for S seconds with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, built with clang in its own build folder, on a copy of its corpus
# (the corpus in the tree is not changed). Inputs that break it land in build-fuzz/artifacts/T/.
FUZZ_BUILD ?= build-fuzz
S ?= 60
fuzz:
	@ls fuzz/corpus | grep -qxF -- "$(T)" || { \
	  if [ -z "$(T)" ]; then echo "make fuzz: T is missing" >&2; else echo "make fuzz: no fuzz target \"$(T)\"" >&2; fi; \
	  echo "usage: make fuzz T=name S=seconds; the targets: $$(ls fuzz/corpus | paste -sd' ')" >&2; exit 2; }
	@$(MAKE) --no-print-directory deps
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) -DVORNEL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_$(T)
	rm -rf $(FUZZ_BUILD)/corpus/$(T) && mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts/$(T)
	cp -r fuzz/corpus/$(T) $(FUZZ_BUILD)/corpus/$(T)
	$(FUZZ_BUILD)/fuzz/fuzz_$(T) -max_total_time=$(S) -timeout=20 -rss_limit_mb=4096 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/$(T)/ $(FUZZ_BUILD)/corpus/$(T)

clean:
	rm -rf $(BUILD)
