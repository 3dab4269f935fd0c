# Entry points: `make` builds, `make test` builds and runs every test, `make demo` runs the sample
# medium on a fresh simulated machine.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test demo clean

all: build

deps:
	@scripts/install-deps.sh --check

$(BUILD)/CMakeCache.txt:
	@$(MAKE) --no-print-directory deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The main job: the sample medium installed and uninstalled on a fresh simulated machine.
demo: configure
	@echo "Building Vornel and winsim (output in $(BUILD)/demo-build.log) ..."
	@cmake --build $(BUILD) -j $(JOBS) --target Vornel winsim >$(BUILD)/demo-build.log 2>&1 || \
	  { tail -n 30 $(BUILD)/demo-build.log; exit 1; }
	@demo/run-demo.sh $(BUILD)

clean:
	rm -rf $(BUILD)
