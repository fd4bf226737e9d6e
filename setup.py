"""The build of the extension latticefiller._latticefiller for `pip install .`: the project's
own CMake build, configured for the interpreter running this script, whose Python component is
installed into the folder the wheel is made from. The version is the one CMakeLists.txt gives
the programs."""

import os
import pathlib
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*latticefiller\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt gives no project(latticefiller VERSION ...)")
    return found.group(1)


class CMakeBuiltExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class BuildWithCMake(build_ext):
    """Configures CMake with this interpreter, builds the module's target and installs its
    component (the extension and the package's files) under the wheel's folder."""

    def build_extension(self, ext):
        # LATTICEFILLER_CMAKE_BUILD_DIR keeps the CMake build between installs (the tests use it);
        # by default it lives in setuptools' own temporary build folder.
        folder = os.environ.get("LATTICEFILLER_CMAKE_BUILD_DIR") or os.path.join(
            self.build_temp, "cmake")
        destination = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve().parent.parent

        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 1, 4))
        self.spawn(["cmake", "-S", str(SOURCE), "-B", folder,
                    "-DCMAKE_BUILD_TYPE=Release",
                    "-DLATTICEFILLER_TESTS=OFF",
                    f"-DPython3_EXECUTABLE={sys.executable}",
                    "-DLATTICEFILLER_PYTHON_INSTALL_DIR:STRING=."])
        self.spawn(["cmake", "--build", folder, "--target", "latticefiller_python", "-j", jobs])
        self.spawn(["cmake", "--install", folder, "--component", "python",
                    "--prefix", str(destination)])


setup(
    version=project_version(),
    ext_modules=[CMakeBuiltExtension("latticefiller._latticefiller")],
    cmdclass={"build_ext": BuildWithCMake},
)
