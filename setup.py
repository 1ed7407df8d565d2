"""The Python module's build for pip: CMake configures the project with the
interpreter that runs this build, builds the module's target alone and the
module file is put where setuptools packs it. The version is the tool's."""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = os.path.dirname(os.path.abspath(__file__))


def tool_version():
    with open(os.path.join(SOURCE, "src", "CMakeLists.txt")) as listing:
        return re.search(r"set\(HELIXSIEVE_VERSION ([^)\s]+)\)", listing.read()).group(1)


class CMakeModule(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        # The machine is shared: at most 8 compilers at once unless told.
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(8, os.cpu_count() or 1)))
        subprocess.check_call([
            "cmake", "-S", SOURCE, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
            "-DHELIXSIEVE_TESTS=OFF", "-DHELIXSIEVE_BENCH=OFF", "-DHELIXSIEVE_PYTHON=ON",
            "-DPython_EXECUTABLE=" + sys.executable,
        ])
        subprocess.check_call(
            ["cmake", "--build", build_dir, "--target", "helixsieve_python", "-j", jobs])
        module_dir = os.path.join(build_dir, "python", "module")
        built = [name for name in os.listdir(module_dir) if name.startswith("helixsieve.")]
        if len(built) != 1:
            raise RuntimeError("the CMake build left no single module file in " + module_dir)
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(module_dir, built[0]), target)


setup(
    version=tool_version(),
    ext_modules=[CMakeModule("helixsieve")],
    cmdclass={"build_ext": CMakeBuild},
    packages=[],
    py_modules=[],
    zip_safe=False,
)
