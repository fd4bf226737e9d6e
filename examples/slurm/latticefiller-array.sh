#!/bin/bash
# Converts the CIF files under cifs/ as a Slurm job array: each of the 16 tasks converts its own
# share of them (--shard), into results/, with one summary table a task. Submit it from the folder
# that holds cifs/, on a file system the nodes share:  sbatch latticefiller-array.sh
#SBATCH --job-name=latticefiller
#SBATCH --array=0-15
#SBATCH --cpus-per-task=2
#SBATCH --time=01:00:00

# Task K converts the files whose position in the sorted list is K modulo 16 (the number of tasks
# of --array above: change both together), so the tasks split the collection with no overlap.
# Each converts on as many threads as it was given CPUs (--cpus-per-task, 1 when not given); a
# task that asks for more CPUs than a node has stays pending for ever.
#
# A task exits with status 0 (Slurm: COMPLETED) when every file of its share ran to its $end line.
# It exits with status 1 (Slurm: FAILED, exit code 1:0) when any did not: a file the converter
# stops on (a STOP text, such as "STOP symmetry op xyz"), one without a structure, or one it could
# not read. Such a task still converted all the other files of its share, and its summary names
# the ones that did not complete: FAILED here reports on the files, not on the job. Status 2 is a
# usage error or outputs that could not be written.
#
# Submitting the same script again converts only the files without a completed output of the
# input as it is now (--skip-existing); the files that did not complete are converted again, so their rows
# in the summaries, and the tasks' statuses, stay as they were.
latticefiller-batch -q -j "${SLURM_CPUS_PER_TASK:-1}" --shard "$SLURM_ARRAY_TASK_ID/16" \
  --out results --summary "results/summary.$SLURM_ARRAY_TASK_ID.tsv" --skip-existing cifs/
