# make run    build and start ecfstation (with an emulated printer listed among the ports and a stand-in online service)
# make test   build and run every test
# make bench  build and run the benchmarks
# make sanitize  build in build-sanitize with AddressSanitizer and UndefinedBehaviorSanitizer and run every test
# make run-setuptest  build and start setuptest

BUILD   ?= build
SANBUILD ?= build-sanitize
JOBS    ?= $(shell nproc)
# Test programs run two to a core: most of their time they wait for the
# emulated printer's line, not for the processor.
TEST_JOBS ?= $(shell echo $$(( 2 * $(JOBS) )))
# PCH=OFF builds without the precompiled headers, so that a file that forgets
# an include fails to build (CI builds the sanitizer build that way). A build
# folder configured the other way is configured again (see configure_in).
PCH     ?= ON
# libdbus-1-dev: the sanitizer build's own test program that libdbus calls back.
PACKAGES = g++ cmake ninja-build pkg-config qt6-base-dev libsqlite3-dev libssl-dev \
           libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2 fonts-dejavu-core \
           qt6-translations-l10n locales libdbus-1-dev
SUDO    := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run test bench sanitize run-setuptest clean

# $(call configure_in,<folder>,<cmake options>): configures <folder> when it
# has no build yet, or when its cache holds another ECF_PCH than PCH, so that
# PCH is never left aside on a folder configured before. Otherwise nothing
# runs here (ninja configures again by itself when a CMakeLists.txt changes),
# so that `make run` and `make test` stay quick.
define configure_in
	@if [ ! -f $(1)/build.ninja ]; then \
	  echo "cmake -S . -B $(1) -G Ninja $(strip $(2) -DECF_PCH=$(PCH))"; \
	  cmake -S . -B $(1) -G Ninja $(2) -DECF_PCH=$(PCH); \
	elif ! grep -qix 'ECF_PCH:BOOL=$(PCH)' $(1)/CMakeCache.txt; then \
	  echo "$(1) was configured with PCH=$$(sed -n 's/^ECF_PCH:[A-Z]*=//p' $(1)/CMakeCache.txt): configuring it again with PCH=$(PCH)"; \
	  cmake -S . -B $(1) -G Ninja $(2) -DECF_PCH=$(PCH); \
	fi
endef

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

configure: deps
	$(call configure_in,$(BUILD),)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the two programs it starts: the tests and benchmarks are left for `make test`.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target ecfstation ecfemu fakeonline
	@./scripts/run-with-emulator.sh $(BUILD)

# setuptest with two emulated printers, each on its own pseudo-terminal: a
# fiscal one and a receipt printer (what it prints shows here). Only the two
# programs are built; the links live in a fresh folder, removed at the end.
run-setuptest: configure
	cmake --build $(BUILD) -j $(JOBS) --target setuptest ecfemu
	@dir=$$(mktemp -d); emu=$(BUILD)/testing/ecfemu/ecfemu; \
	cleanup() { kill $$fiscal $$receipt 2>/dev/null; wait; rmdir $$dir 2>/dev/null; }; \
	trap cleanup EXIT; trap 'exit 130' INT TERM; \
	$$emu --link $$dir/ttyFISCAL >/dev/null & fiscal=$$!; \
	$$emu --receipt --link $$dir/ttyRECIBO & receipt=$$!; \
	for _ in $$(seq 50); do [ -e $$dir/ttyFISCAL ] && [ -e $$dir/ttyRECIBO ] && break; sleep 0.1; done; \
	VELQOR_PORTS=$$dir/ttyFISCAL:$$dir/ttyRECIBO $(BUILD)/setuptest/setuptest

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

bench: configure
	cmake --build $(BUILD) --target benches -j $(JOBS)
	@for b in $$(cat $(BUILD)/benches.txt); do echo "== $$b"; $(BUILD)/$$b || exit 1; done

# A build folder of its own, since every object differs; a sanitizer report fails its test.
sanitize: deps
	$(call configure_in,$(SANBUILD),-DECF_SANITIZE=ON)
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

clean:
	rm -rf $(BUILD) $(SANBUILD)
