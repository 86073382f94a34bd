# The two commands of the README: `make demo` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc)
# Debian packages the build, the tests and the checks with independent readers need.
PACKAGES = cmake g++ make libgtest-dev libedit-dev libbenchmark-dev python3-ezdxf librecad clang libclang-rt-14-dev \
  pkg-config libcairo2-dev libfontconfig-dev fonts-dejavu-core groff

.PHONY: deps build test test-sanitize demo fuzz bench clean format

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite again, built with the address and undefined-behaviour sanitizers.
test-sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWENDU_SANITIZE=ON -DWENDU_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

# Every example script in examples/ runs against the bundled data; the first one's drawing
# is the demo drawing.
demo: build
	mkdir -p out
	@set -e; for script in examples/*.txt; do \
	  name=$$(basename $$script .txt); \
	  echo "== $$script"; \
	  $(BUILD)/wendu run $$script --install-dir data --registry out/registry.ini --out out/$$name.dxf --echo; \
	done
	cp out/road_edges.dxf out/demo.dxf
	$(BUILD)/wendu plot out/demo.dxf --out out/demo.png --size 1600x1200
	@echo "demo drawing: out/demo.dxf, its picture: out/demo.png"

bench: build
	$(BUILD)/bench_dxf_io

FUZZ_SECONDS ?= 600
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DWENDU_FUZZ=ON -DWENDU_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_dxf_reader
	mkdir -p build-fuzz/corpus-dxf fuzz/corpus/dxf_reader && cp -n tests/corpus/dxf/*/*.dxf build-fuzz/corpus-dxf/
	build-fuzz/fuzz_dxf_reader -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -timeout=10 \
	  -dict=fuzz/dxf.dict -artifact_prefix=build-fuzz/ \
	  build-fuzz/corpus-dxf fuzz/corpus/dxf_reader tests/corpus/fuzz

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-asan build-fuzz out
